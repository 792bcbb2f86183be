#pragma once

#include <memory>

class QIRNO_BaseShader;

namespace qirno::detail {

// The one shader of the Id pass: a program per default format (static,
// animated, batched, lightmap) that writes the instance id's four bytes as
// the pixel. Built by the first call; registered by the render folder's
// start-up under its four names.
const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_id();

} // namespace qirno::detail

// The instance-id pass's shader, for a game's own materials: the object the
// render folder registers as "QIRNO_SHADER_INSTANCE_ID".
inline const std::shared_ptr<QIRNO_BaseShader>& qirno_builtin_shader_instance_id() {
    return qirno::detail::qirno_shader_id();
}
