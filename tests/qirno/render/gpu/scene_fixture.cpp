/*
 * Builds the small world the render tests draw in: a restarted library with two flat-colour
 * programs, materials that use them, and a square surface whose bytes are read back. SetUp has to
 * run before make_material, which refers to the programs by their ids. A picture goes through
 * begin_surface, the caller's drawing and read_and_free, in that order, and ends as a byte vector
 * that pixel and pixel_id index. The surface is gone by then, so the bytes can be kept and
 * compared freely.
 */
#include "scene_fixture.hpp"

#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/instance_id_shader.hpp"
#include "qirno/shaders/base_shader.hpp"

#include "support/flat_paint.hpp"
#include "support/fresh_library.hpp"
#include "support/headless_gpu.hpp"
#include "support/surface_pixels.hpp"
#include "support/test_meshes.hpp"

#include <string>

namespace qirno_test {
namespace {

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HeadlessGpuEnvironment(surface_size, "render tests"));

constexpr int forward_program = 200;
constexpr int forward_batched_program = 201;

// Each copy placed by its three vec4 of batch data: position and scale,
// rotation, id bytes; the same placement as the library's batched programs.
const char* const batched_vertex_source = R"(#version 450
in vec3 in_Position;
in float in_TextureCoord2;
uniform mat4 gm_Matrices[5];
uniform vec4 qirno_BatchData[96];
vec3 rotate(vec4 q, vec3 v) { return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v); }
void main() {
    int copy = int(in_TextureCoord2 + 0.5) * 3;
    vec4 placement = qirno_BatchData[copy];
    vec3 position = rotate(qirno_BatchData[copy + 1], in_Position * placement.w) + placement.xyz;
    gl_Position = gm_Matrices[4] * vec4(position, 1.0);
}
)";

} // namespace

void RenderGpuTest::SetUp() {
    restart_library();
    gm::detail::shader_add_from_source(forward_program, "forward", clip_vertex_source, paint_fragment_source);
    gm::detail::shader_add_from_source(forward_batched_program, "forward batched", batched_vertex_source,
                                       paint_fragment_source);
}

void RenderGpuTest::TearDown() { stop_library(); }

std::shared_ptr<QIRNO_Material> RenderGpuTest::make_material(double colour, std::shared_ptr<QIRNO_RenderQueue> queue) {
    auto forward =
        std::make_shared<QIRNO_BaseShader>(gm::Shader(forward_program), *qirno::detail::qirno_vformat_default());
    // One shader serves both formats: the batched program is a variant chosen by vertex format, so
    // the same material works for single and batched draws.
    forward->add_variant(gm::Shader(forward_batched_program), *qirno::detail::qirno_vformat_default_batched());
    auto material = std::make_shared<QIRNO_DefaultMaterial>(forward);
    material->set_shader(QIRNO_ERenderPass::Forward, forward);
    material->set_shader(QIRNO_ERenderPass::Id, qirno::detail::qirno_shader_id());
    set_flat_colour(*material, colour);
    // A null queue leaves the material with the one it was constructed with.
    if (queue)
        material->RenderQueue = std::move(queue);
    return material;
}

gm::VertexBuffer RenderGpuTest::make_quad(double x, double y, double w, double h) {
    return flat_rect_buffer(x, y, x + w, y + h, 0.5);
}

gm::Surface RenderGpuTest::begin_surface() {
    const gm::Surface surface = gm::surface_create(surface_size, surface_size);
    // The target is set before the clear, which acts on the current target. Alpha 0 marks pixels
    // that nothing has drawn.
    gm::surface_set_target(surface);
    gm::draw_clear_alpha(gm::c_black, 0.0);
    gm::detail::reset_current_matrices();
    return surface;
}

std::vector<std::uint8_t> RenderGpuTest::read_and_free(gm::Surface surface, const char* picture) {
    gm::surface_reset_target();
    if (picture)
        save_test_picture(surface, picture);
    std::vector<std::uint8_t> pixels = surface_bytes(surface);
    gm::surface_free(surface);
    return pixels;
}

// Rows are surface_size pixels of four bytes, so (22, 52) starts at (52 * 64 + 22) * 4 = 13400.
// Both coordinates must lie in 0 to 63.
std::array<int, 4> RenderGpuTest::pixel(const std::vector<std::uint8_t>& pixels, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * surface_size + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

std::uint32_t RenderGpuTest::pixel_id(const std::vector<std::uint8_t>& pixels, int x, int y) {
    const auto p = pixel(pixels, x, y);
    // Converted to unsigned before shifting, so an alpha of 255 moved up by 24 does not reach a
    // sign bit. Bytes 254, 255, 255, 255 give 4294967294.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace qirno_test
