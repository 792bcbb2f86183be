/*
 * Builds one shader out of four programs, each paired with the default vertex format it reads, and
 * keeps it in a slot of the shared render state.
 */
#include "qirno/render/instance_id_shader.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/shaders_assets.hpp"

namespace qirno::detail {

const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_id() {
    return lazy_slot(render_state().qirnoShaderId, [] {
        // Every format is dereferenced here, so all four must be available by the first call.
        auto shader = std::make_shared<QIRNO_BaseShader>(program_instance_id, *qirno_vformat_default());
        shader->add_variant(program_instance_id_animated, *qirno_vformat_default_animated());
        shader->add_variant(program_instance_id_batched, *qirno_vformat_default_batched());
        shader->add_variant(program_instance_id_lightmap, *qirno_vformat_default_lightmap());
        return shader;
    });
}

} // namespace qirno::detail
