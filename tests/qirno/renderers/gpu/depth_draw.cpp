/*
 * Draws a vertex buffer into a surface with a given pass, camera and far plane, and returns
 * whether the material could be applied. The pass and the far plane are set before the material is
 * applied; afterwards the pass goes back to Forward.
 */
#include "depth_draw.hpp"

#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/shaders/global_uniforms.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/draw.hpp"

namespace qirno_test {

bool draw_depth(gm::Surface target, double clear, int pass, const std::vector<double>& view,
                const std::vector<double>& projection, double far, QIRNO_DefaultMaterial& material,
                gm::VertexBuffer vb) {
    qirno_render_pass_set(pass);
    gm::surface_set_target(target);
    gm::draw_clear(clear);
    gm::matrix_set(gm::matrix_view, view);
    gm::matrix_set(gm::matrix_projection, projection);
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    qirno_shader_set_global_f("qirno_ZFar", far);
    const bool applied = material.apply(*qirno::detail::qirno_vformat_default());
    // Without an applied material nothing is submitted, and the target keeps the clear colour.
    if (applied)
        gm::vertex_submit(vb, gm::pr_trianglelist, material.BaseOpacity);
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    gm::surface_reset_target();
    return applied;
}

} // namespace qirno_test
