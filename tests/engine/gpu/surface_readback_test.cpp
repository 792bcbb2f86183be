/*
 * Checks that surface contents come back byte for byte, through single pixel reads and through a
 * copy into a buffer. Known colours are put on a small target by a clear, by vertex colours or by
 * a program's uniform, then compared as exact integers. Blending is turned off before the drawing,
 * since otherwise alpha could mix the source with what lies under it. The last two tests also
 * cover the limits: reads outside a surface give 0, while a buffer without enough room makes the
 * copy throw.
 */
#include "gpu_fixture.hpp"

namespace gm::test {
namespace {

class SurfaceReadback : public GpuTest {};

// Exact bytes are what the id and bake passes rely on: no dithering, no
// sRGB, no premultiplication.
TEST_F(SurfaceReadback, ClearedAndDrawnBytesReadBackExactly) {
    struct Case {
        const char* label;
        int r, g, b, a;
    };
    const Case cases[] = {
        {"zero", 0, 0, 0, 0},         {"one", 1, 1, 1, 1},
        {"mixed", 17, 128, 254, 255}, {"rgb under alpha 0", 200, 100, 50, 0},
        {"high", 255, 254, 253, 252}, {"odd", 127, 129, 3, 77},
    };
    const Surface s = target(4, 4);
    gpu_set_blendenable(false);
    use_clip_space();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Red is the low byte: the "mixed" case gives 17 + 128 * 256 + 254 * 65536 = 16678929.
        const double colour = c.r + c.g * 256.0 + c.b * 65536.0;
        draw_clear_alpha(colour, c.a / 255.0);
        EXPECT_EQ(rgba(s, 1, 2), (std::vector<int>{c.r, c.g, c.b, c.a})) << "cleared";

        // Wipes the bytes the first check has just read, so that the second can't pass on what the
        // clear left there.
        draw_clear_alpha(c_black, 0.0);
        const VertexBuffer vb =
            keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0}, colour, c.a / 255.0));
        vertex_submit(vb, pr_trianglelist, Texture{});
        EXPECT_EQ(rgba(s, 1, 2), (std::vector<int>{c.r, c.g, c.b, c.a})) << "drawn";
    }
}

TEST_F(SurfaceReadback, IdBytesFromAProgramReadBackAsOneNumber) {
    const Shader id_program = detail::shader_add_from_source(
        900, "id test",
        "#version 450 core\nin vec3 in_Position;\nuniform mat4 gm_Matrices[5];\n"
        "void main() { gl_Position = gm_Matrices[4] * vec4(in_Position, 1.0); }\n",
        "#version 450 core\nuniform vec4 u_Id;\nout vec4 o;\nvoid main() { o = u_Id; }\n");
    ASSERT_TRUE(shader_is_compiled(id_program));
    const Surface s = target(2, 2);
    gpu_set_blendenable(false);
    use_clip_space();
    shader_set(id_program);
    const std::int64_t id = 0x01A2B3C4;
    // The lowest byte goes to red and the highest to alpha: 0x01A2B3C4 is sent as 196, 179, 162
    // and 1, each over 255. The program writes this uniform as its output and takes no vertex
    // colour, so the white of the triangles has no effect.
    shader_set_uniform_f(shader_get_uniform(id_program, "u_Id"), (id & 0xFF) / 255.0, ((id >> 8) & 0xFF) / 255.0,
                         ((id >> 16) & 0xFF) / 255.0, ((id >> 24) & 0xFF) / 255.0);
    vertex_submit(keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, 1, -1, 0}, c_white)),
                  pr_trianglelist, Texture{});
    shader_reset();
    EXPECT_EQ(surface_getpixel_ext(s, 1, 1), 27440068);
    // surface_getpixel leaves out alpha, so the id's top byte is lost and 0xA2B3C4 remains.
    EXPECT_EQ(surface_getpixel(s, 1, 1), 27440068 & 0xFFFFFF);
}

TEST_F(SurfaceReadback, OutsideTheSurfaceReadsZeroAndCoordinatesTruncate) {
    const Surface s = target(3, 2);
    // With every byte at 255, a result of 0 can only mean that the read fell outside.
    draw_clear_alpha(c_white, 1.0);
    struct Case {
        const char* label;
        double x, y;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"inside", 2, 1, 0xFFFFFFFF}, {"fraction truncates", 2.9, 1.9, 0xFFFFFFFF},
        {"x = width", 3, 0, 0},       {"y = height", 0, 2, 0},
        {"negative", -1, 0, 0},       {"not a number", std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The last pixel of the 3 x 2 surface is (2,1). Reading at (2.9, 1.9) must still hit it;
        // rounding would give (3,2), which is outside.
        EXPECT_EQ(surface_getpixel_ext(s, c.x, c.y), c.expected);
    }
    EXPECT_EQ(surface_getpixel_ext(Surface(123456), 0, 0), 0) << "a surface that does not exist";
}

TEST_F(SurfaceReadback, BufferGetsRowsFromTheTop) {
    const Surface s = target(2, 2);
    draw_clear_alpha(c_black, 1.0);
    gpu_set_blendenable(false);
    use_clip_space();
    use_clip_space();
    // a triangle pair over the top row only (clip y from -1 to 0 is the top half)
    vertex_submit(keep(triangles({-1, -1, 0, -1, 0, 0, 1, 0, 0, -1, -1, 0, 1, 0, 0, 1, -1, 0}, c_red)), pr_trianglelist,
                  Texture{});
    // Room for exactly 2 x 2 pixels of 4 bytes.
    const Buffer buffer = buffer_create(16, buffer_fast, 1);
    buffer_get_surface(buffer, s, 0);
    const auto bytes = buffer_get_bytes(buffer);
    const std::vector<int> got(bytes.begin(), bytes.end());
    // Bytes run red, green, blue, alpha. The red pair of row 0 comes first, then the opaque black
    // that the clear left in row 1.
    EXPECT_EQ(got, (std::vector<int>{255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}));

    const Buffer small = buffer_create(15, buffer_fixed, 1);
    // One byte short of the 16 needed. The next call fails for the same lack of room, as offset 1
    // leaves 15 bytes in the larger buffer.
    EXPECT_THROW(buffer_get_surface(small, s, 0), Error);
    EXPECT_THROW(buffer_get_surface(buffer, s, 1), Error);
    buffer_delete(buffer);
    buffer_delete(small);
}

} // namespace
} // namespace gm::test
