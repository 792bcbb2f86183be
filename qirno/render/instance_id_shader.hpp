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
