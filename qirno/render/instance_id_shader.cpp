#include "qirno/render/instance_id_shader.hpp"

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_state.hpp"
#include "qirno/shaders/base_shader.hpp"

namespace qirno::detail {

const std::shared_ptr<QIRNO_BaseShader>& qirno_shader_id() {
    auto& shader = render_state().qirnoShaderId;
    if (shader == nullptr) {
        shader = std::make_shared<QIRNO_BaseShader>(gm::Shader(10), *qirno_vformat_default());
        shader->add_variant(gm::Shader(7), *qirno_vformat_default_animated());
        shader->add_variant(gm::Shader(30), *qirno_vformat_default_batched());
        shader->add_variant(gm::Shader(31), *qirno_vformat_default_lightmap());
    }
    return shader;
}

} // namespace qirno::detail
