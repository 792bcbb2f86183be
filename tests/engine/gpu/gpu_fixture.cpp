/*
 * Sets up one headless GPU context for the whole test program and gives each test a known state
 * within it. Since the context is shared, SetUp puts the drawing state back to its defaults, and
 * TearDown releases the surfaces and buffers that the helpers recorded. The other helpers build
 * coloured triangles and split pixels into bytes.
 */
#include "gpu_fixture.hpp"

#include "support/driver_pin.hpp"

namespace gm::test {
namespace {

// One context for the whole test program, made before the first test.
class GpuEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        GpuConfig config;
        config.width = 64;
        config.height = 64;
        config.title = "gpu tests";
        config.headless = true;
        gpu_startup(config);
        qirno_test::pin_driver_libraries();
    }
    void TearDown() override { gpu_shutdown(); }
};

// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership of the pointer, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

} // namespace

void GpuTest::SetUp() {
    detail::gpu_reset_state();
    shader_reset();
    detail::reset_current_matrices();
    for (int stage = 0; stage < gpu_texture_stages; ++stage) texture_set_stage(stage, Texture{});
    draw_set_colour(c_black);
    draw_set_alpha(1.0);
    draw_set_font(Font{});
    draw_set_halign(fa_left);
    draw_set_valign(fa_top);
    gpu_recorder_stop();
}

void GpuTest::TearDown() {
    // Runs until no target is left, and before the frees, so that no surface is released while
    // still being drawn to.
    while (surface_reset_target()) {
    }
    for (Surface s : surfaces_) surface_free(s);
    // A test may have deleted a kept buffer itself, hence the check.
    for (VertexBuffer vb : buffers_)
        if (vertex_buffer_exists(vb))
            vertex_delete_buffer(vb);
    gpu_recorder_stop();
}

Surface GpuTest::target(int width, int height) {
    const Surface s = surface_create(width, height);
    surfaces_.push_back(s);
    surface_set_target(s);
    draw_clear_alpha(c_black, 0.0);
    return s;
}

VertexFormat GpuTest::position_colour_format() {
    // Built on the first call and then shared by every test in the program.
    static const VertexFormat format = [] {
        vertex_format_begin();
        vertex_format_add_position_3d();
        vertex_format_add_colour();
        return vertex_format_end();
    }();
    return format;
}

VertexBuffer GpuTest::triangles(const std::vector<double>& xyz, std::int64_t colour, double alpha) {
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, position_colour_format());
    // Steps one vertex at a time; an incomplete last group of coordinates is left out.
    for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
        vertex_position_3d(vb, xyz[i], xyz[i + 1], xyz[i + 2]);
        vertex_colour(vb, colour, alpha);
    }
    vertex_end(vb);
    return vb;
}

std::vector<int> GpuTest::rgba(Surface surface, int x, int y) {
    const std::int64_t p = surface_getpixel_ext(surface, x, y);
    // Red is the lowest byte and alpha the highest: 0xC2990066 gives {102, 0, 153, 194}.
    return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int((p >> 24) & 0xFF)};
}

} // namespace gm::test
