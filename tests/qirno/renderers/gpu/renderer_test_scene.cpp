/*
 * Builds the small scene the renderer tests draw: two programs registered in a restarted library,
 * materials that paint one colour, and quads wrapped as one-mesh models. A test makes a material,
 * makes quads with it and keeps them in quads; rendering a quad records its model under its
 * instance id. Targets are then read back pixel by pixel. Only the models held in quads are
 * destroyed at the end of a test.
 */
#include "renderer_test_scene.hpp"

#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/instance_id_shader.hpp"
#include "qirno/shaders/base_shader.hpp"

#include "support/flat_paint.hpp"
#include "support/fresh_library.hpp"
#include "support/surface_pixels.hpp"
#include "support/test_meshes.hpp"

#include <string>

namespace qirno_test {
namespace {

constexpr int paint_program = 220;

// What the forward pass is given: the G-buffer's red and green at its
// centre, and the occlusion's red.
const char* const sampler_source = R"(#version 450
uniform sampler2D qirno_GBuffer;
uniform sampler2D qirno_SSAO;
out vec4 colour;
void main() {
    vec4 depth = texture(qirno_GBuffer, vec2(0.5));
    colour = vec4(depth.r, depth.g, texture(qirno_SSAO, vec2(0.5)).r, 1.0);
}
)";

} // namespace

void IdQuad::render() {
    qirno_set_instance_id(id_);
    model_->render();
    // Back to 0, so that whatever is recorded next does not carry this quad's id.
    qirno_set_instance_id(0);
}

void RendererGpuTest::SetUp() {
    restart_library();
    gm::detail::shader_add_from_source(paint_program, "paint", clip_vertex_source, paint_fragment_source);
    gm::detail::shader_add_from_source(sampler_program, "samplers", clip_vertex_source, sampler_source);
    gm::detail::reset_current_matrices();
}

void RendererGpuTest::TearDown() {
    // The models are destroyed while the library still runs, so stop_library has to come last.
    for (const auto& quad : quads) quad->model().destroy();
    quads.clear();
    stop_library();
}

std::shared_ptr<QIRNO_Material> RendererGpuTest::make_material(double colour, std::vector<int> passes) {
    auto paint = std::make_shared<QIRNO_BaseShader>(gm::Shader(paint_program), *qirno::detail::qirno_vformat_default());
    auto material = std::make_shared<QIRNO_DefaultMaterial>(paint);
    material->set_shader(QIRNO_ERenderPass::Forward, paint);
    material->set_shader(QIRNO_ERenderPass::Id, qirno::detail::qirno_shader_id());
    for (int pass : passes) material->set_shader(pass, paint);
    set_flat_colour(*material, colour);
    return material;
}

std::shared_ptr<IdQuad> RendererGpuTest::make_quad(double x, double y, double w, double h, double id,
                                                   std::shared_ptr<QIRNO_Material> material, double z) {
    // The buffer takes two opposite corners: x = -2 with w = 4 spans -2..2.
    const gm::VertexBuffer vb = flat_rect_buffer(x, y, x + w, y + h, z);
    auto mesh = std::make_shared<QIRNO_Mesh>(qirno::detail::qirno_vformat_default());
    mesh->VertexBuffer = vb;
    auto model = std::make_shared<QIRNO_Model>();
    model->Meshes.push_back(mesh);
    model->Materials = {std::move(material)};
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    // An index into the model's Meshes: the node draws the one mesh pushed above.
    model->RootNode->Meshes = {0};
    model->RootNode->set_renderable();
    return std::make_shared<IdQuad>(model, id);
}

gm::Surface RendererGpuTest::begin_target(int width, int height) {
    const gm::Surface surface = gm::surface_create(width, height);
    gm::surface_set_target(surface);
    gm::draw_clear_alpha(gm::c_black, 0.0);
    // Comes after surface_set_target, so that the draws that follow start from identity whatever
    // the change of target did to the matrices.
    gm::detail::reset_current_matrices();
    // The surface is still the target here; resetting the target and freeing the surface are left
    // to the caller.
    return surface;
}

std::array<int, 4> RendererGpuTest::rgba(gm::Surface surface, int x, int y) {
    const std::int64_t p = gm::surface_getpixel_ext(surface, x, y);
    // Red is the lowest byte and alpha the highest, and >> binds tighter than &. 0xFF00FF00 gives
    // {0, 255, 0, 255}.
    return {int(p & 0xFF), int(p >> 8 & 0xFF), int(p >> 16 & 0xFF), int(p >> 24 & 0xFF)};
}

void RendererGpuTest::save_picture(gm::Surface surface, const char* name) { save_test_picture(surface, name); }

} // namespace qirno_test
