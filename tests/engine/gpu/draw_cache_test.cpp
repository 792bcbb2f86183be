// The per-draw caches (matrices, fixed-function state, remembered buffers and
// targets) must never let a draw see stale state.
#include "engine/gpu/gpu_fixture.hpp"

#include <vector>
namespace gm::test {
namespace {
class DrawCache : public GpuTest {};

// Column-major order: the last four values are the translation column, so x and y sit at positions
// 12 and 13.
std::vector<double> translate(double x, double y) {
    std::vector<double> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    return m;
}

// The mask lets only red through, but a clear must write all four channels. The second draw
// follows a clear with no state call in between, so the mask has to be put back without a setter
// to trigger it.
TEST_F(DrawCache, MaskHoldsAfterClearWithNoStateChange) {
    const Surface s = target(2, 2);
    use_clip_space();
    const VertexBuffer vb = keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0},
                                           200 + 150 * 256 + 100 * 65536, 50 / 255.0));
    gpu_set_blendenable(false);
    gpu_set_colorwriteenable(true, false, false, false);
    draw_clear_alpha(1 + 2 * 256 + 3 * 65536, 4 / 255.0);
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0), (std::vector<int>{200, 2, 3, 4}));
    draw_clear_alpha(1 + 2 * 256 + 3 * 65536, 4 / 255.0);
    EXPECT_EQ(rgba(s, 0, 0), (std::vector<int>{1, 2, 3, 4}));
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0), (std::vector<int>{200, 2, 3, 4}));
}

// Switches between a custom shader and the built-in one while the world matrix changes. The quad
// spans x from -1 to 0, the left half; moving it by 1 puts it at 0 to 1, the right half. Pixel
// columns 0 and 3 of the four tell which half was drawn.
TEST_F(DrawCache, MatricesFollowAcrossProgramSwitches) {
    const char* vs = R"(#version 450 core
in vec3 in_Position; in vec4 in_Colour; uniform mat4 gm_Matrices[5]; out vec4 c;
void main() { gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0); c = in_Colour; })";
    const char* fs = R"(#version 450 core
in vec4 c; out vec4 o; void main() { o = c; })";
    const Shader a = detail::shader_add_from_source(951, "a", vs, fs);
    const Surface s = target(4, 4);
    use_clip_space();
    gpu_set_blendenable(false);
    // a small quad covering the left half only
    const VertexBuffer vb = keep(triangles({-1, -1, 0, -1, 1, 0, 0, 1, 0, -1, -1, 0, 0, 1, 0, 0, -1, 0}, c_white));
    shader_set(a);
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 255);
    EXPECT_EQ(rgba(s, 3, 0)[0], 0);
    draw_clear_alpha(c_black, 0.0);
    // Changed while one program is bound and first used by another. Uniform values belong to a
    // program, so each one has to receive the new matrix.
    matrix_set(matrix_world, translate(1, 0));
    shader_reset();
    vertex_submit(vb, pr_trianglelist, Texture{}); // passthrough sees the moved world
    EXPECT_EQ(rgba(s, 0, 0)[0], 0);
    EXPECT_EQ(rgba(s, 3, 0)[0], 255);
    draw_clear_alpha(c_black, 0.0);
    // This program last drew with the old world, so its own copy is stale until the switch
    // refreshes it.
    shader_set(a);
    vertex_submit(vb, pr_trianglelist, Texture{}); // a must get the new world too
    EXPECT_EQ(rgba(s, 0, 0)[0], 0);
    EXPECT_EQ(rgba(s, 3, 0)[0], 255);
    draw_clear_alpha(c_black, 0.0);
    // Here the matrix changes with no program switch, so the change alone must cause the upload.
    matrix_set(matrix_world, translate(0, 0));
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 255);
    EXPECT_EQ(rgba(s, 3, 0)[0], 0);
    // -0 translation: bit change, same picture
    draw_clear_alpha(c_black, 0.0);
    // -0.0 equals 0.0 but has different bits, so the picture must be right whether matrices are
    // compared by value or by bits.
    matrix_set(matrix_world, translate(-0.0, 0));
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 255);
    shader_reset();
}

// The shader discards a pixel whose alpha is not above the reference. The vertices have alpha 0.5,
// while the reference is set on a byte scale: 200 / 255 is about 0.78 and discards, 10 / 255 is
// about 0.04 and draws. Clears before the draws expected to vanish make a missing pixel read as 0.
TEST_F(DrawCache, AlphaTestFollowsStateChangesBetweenDraws) {
    const char* vs = R"(#version 450 core
in vec3 in_Position; in vec4 in_Colour; uniform mat4 gm_Matrices[5]; out vec4 c;
void main() { gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0); c = in_Colour; })";
    const char* fs = R"(#version 450 core
in vec4 c; out vec4 o; uniform bool gm_AlphaTestEnabled; uniform float gm_AlphaRefValue;
void main() { if (gm_AlphaTestEnabled && c.a <= gm_AlphaRefValue) discard; o = c; })";
    const Shader a = detail::shader_add_from_source(952, "alpha", vs, fs);
    const Surface s = target(2, 2);
    use_clip_space();
    gpu_set_blendenable(false);
    const VertexBuffer vb = keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0}, c_white, 0.5));
    shader_set(a);
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 255);
    draw_clear_alpha(c_black, 0.0);
    gpu_set_alphatestenable(true);
    gpu_set_alphatestref(200);
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 0);
    // Saves the enabled test with reference 200. The pop below brings both back without calling
    // their setters, and the next draw must notice.
    gpu_push_state();
    gpu_set_alphatestenable(false);
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 255);
    draw_clear_alpha(c_black, 0.0);
    gpu_pop_state();
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 0);
    // Only the reference changes here; the test itself stays on.
    gpu_set_alphatestref(10);
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(s, 0, 0)[0], 255);
    shader_reset();
    detail::gpu_reset_state();
}

// A buffer written again, with more vertices and then fewer, draws what it
// holds now: the vertex count must follow every rewrite.
TEST_F(DrawCache, ARewrittenBufferDrawsItsVerticesOfNow) {
    const Surface s = target(2, 2);
    use_clip_space();
    gpu_set_blendenable(false);
    const std::vector<double> lowerLeft{-1, -1, 0, -1, 1, 0, 1, 1, 0};
    const std::vector<double> whole{-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0};
    const VertexBuffer vb = keep(triangles(lowerLeft, c_white));
    const auto rewrite = [&](const std::vector<double>& xyz, double colour) {
        vertex_begin(vb, position_colour_format());
        // Takes three numbers per vertex; the bound leaves out an incomplete last group.
        for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) {
            vertex_position_3d(vb, xyz[i], xyz[i + 1], xyz[i + 2]);
            vertex_colour(vb, colour, 1.0);
        }
        vertex_end(vb);
    };
    struct Step {
        const char* label;
        const std::vector<double>* xyz;
        double colour;
        std::vector<int> lowerLeftPixel, upperRightPixel;
    };
    // The last step catches a count that fails to shrink: drawing six vertices could still fill
    // the upper right pixel.
    const Step steps[] = {
        {"three vertices", &lowerLeft, c_white, {255, 255, 255, 255}, {0, 0, 0, 0}},
        {"six", &whole, c_red, {255, 0, 0, 255}, {255, 0, 0, 255}},
        {"three again", &lowerLeft, c_blue, {0, 0, 255, 255}, {0, 0, 0, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        rewrite(*step.xyz, step.colour);
        draw_clear_alpha(c_black, 0.0);
        vertex_submit(vb, pr_trianglelist, Texture{});
        // Three coordinates make a vertex, so 9 numbers give 3 and 18 give 6.
        EXPECT_EQ(vertex_get_number(vb), static_cast<std::int64_t>(step.xyz->size() / 3));
        // These two pixels lie clearly on either side of the diagonal. The centres of (0, 0) and
        // (1, 1) fall on the edge itself, where coverage would be a poor thing to test.
        EXPECT_EQ(rgba(s, 0, 1), step.lowerLeftPixel);
        EXPECT_EQ(rgba(s, 1, 0), step.upperRightPixel);
    }
}

// A driver may give the names of deleted objects to new ones. A cache that still remembered the
// old surface or buffer could then take the new one for already bound, so both are replaced and
// drawn with again.
TEST_F(DrawCache, FreedSurfacesAndBuffersAreForgotten) {
    // Made without target(), because the test frees the surface itself in the middle.
    const Surface a = surface_create(2, 2);
    surface_set_target(a);
    use_clip_space();
    const VertexBuffer vb = triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0}, c_white);
    vertex_submit(vb, pr_trianglelist, Texture{});
    EXPECT_EQ(rgba(a, 0, 0)[0], 255);
    surface_reset_target();
    surface_free(a);
    EXPECT_FALSE(surface_exists(a));
    // A freed surface reads as 0, whereas using a deleted vertex buffer throws.
    EXPECT_EQ(surface_getpixel_ext(a, 0, 0), 0);
    vertex_delete_buffer(vb);
    EXPECT_FALSE(vertex_buffer_exists(vb));
    EXPECT_THROW(vertex_submit(vb, pr_trianglelist, Texture{}), Error);
    EXPECT_THROW(vertex_get_number(vb), Error);
    const Surface b = target(2, 2);
    const VertexBuffer vb2 = keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0}, c_red));
    vertex_submit(vb2, pr_trianglelist, Texture{});
    EXPECT_EQ(vertex_get_number(vb2), 6);
    EXPECT_EQ(rgba(b, 0, 0)[0], 255);
}

} // namespace
} // namespace gm::test
