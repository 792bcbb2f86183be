// The cube map on the GPU: the face counter and the face surfaces, the six
// faces of a scene of six boxes, one on each axis, and the strip they make.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "qirno.hpp"

#include "support/surface_pixels.hpp"
#include "support/test_meshes.hpp"

namespace {

// One colour per face direction: +X, -X, +Y, -Y, +Z, -Z.
constexpr std::array<double, 6> face_colours{gm::c_red,    gm::c_lime,    gm::c_blue,
                                             gm::c_yellow, gm::c_fuchsia, gm::c_aqua};

// Six cubes of half size 2, ten units out along each axis, in the colour of
// the face that looks at them, and a small white one above the +X cube, in
// a format the pass-through program reads.
gm::VertexBuffer make_scene() {
    const gm::VertexFormat format = qirno_test::passthrough_format();
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format);
    for (int box = 0; box < 6; ++box) {
        double centre[3] = {0, 0, 0};
        centre[box / 2] = box % 2 == 0 ? 10 : -10;
        qirno_test::add_colour_cube(vb, centre[0], centre[1], centre[2], 2, face_colours[box]);
    }
    qirno_test::add_colour_cube(vb, 8, 0, 4, 0.5, gm::c_white);
    gm::vertex_end(vb);
    gm::vertex_format_delete(format);
    return vb;
}

// The pixel as an engine colour (red lowest), alpha dropped.
double colour_at(gm::Surface surface, int x, int y) {
    return static_cast<double>(gm::surface_getpixel_ext(surface, x, y) & 0xFFFFFF);
}

class CubemapGpu : public ::testing::Test {
protected:
    void SetUp() override { qirno_startup(); }
    void TearDown() override { qirno_shutdown(); }
};

TEST_F(CubemapGpu, SevenCallsTakeTheSixFacesAndStartOver) {
    QIRNO_Cubemap cubemap(256);
    const gm::Surface outer = gm::surface_get_target();
    for (int call = 0; call < 6; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(cubemap.render_to(), call);
        ASSERT_TRUE(cubemap.set_target());
        ASSERT_TRUE(gm::surface_exists(cubemap.Sides[call]));
        EXPECT_EQ(gm::surface_get_target(), cubemap.Sides[call]);
        EXPECT_EQ(gm::surface_get_width(cubemap.Sides[call]), 256);
        EXPECT_EQ(gm::surface_get_height(cubemap.Sides[call]), 256);
        // the faces not yet taken have no surface
        if (call < 5) {
            EXPECT_FALSE(gm::surface_exists(cubemap.Sides[call + 1]));
        }
        const std::vector<double> view = gm::matrix_get(gm::matrix_view);
        const std::vector<double> want = cubemap.get_view_matrix(call);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(view[i], want[i], 1e-6);
        EXPECT_EQ(&cubemap.reset_target(), &cubemap);
        EXPECT_EQ(gm::surface_get_target(), outer);
    }
    EXPECT_FALSE(cubemap.set_target()) << "the seventh call";
    EXPECT_EQ(gm::surface_get_target(), outer);
    EXPECT_EQ(cubemap.render_to(), 0);
    const gm::Surface first = cubemap.Sides[0];
    ASSERT_TRUE(cubemap.set_target()) << "the eighth call starts over";
    EXPECT_EQ(gm::surface_get_target(), first);
    cubemap.reset_target();

    // a new resolution resizes each face at its next use and keeps its id
    cubemap.Resolution = 64;
    EXPECT_EQ(cubemap.get_surface(0), first);
    EXPECT_EQ(gm::surface_get_width(first), 64);

    const std::array<gm::Surface, 6> sides = cubemap.Sides;
    cubemap.to_single_surface(gm::c_black, 1);
    const gm::Surface strip = cubemap.Surface;
    cubemap.destroy();
    for (gm::Surface side : sides) EXPECT_FALSE(gm::surface_exists(side));
    EXPECT_FALSE(gm::surface_exists(strip));
}

TEST_F(CubemapGpu, EachFaceShowsTheBoxInItsDirection) {
    constexpr int face_resolution = 32;
    QIRNO_Cubemap cubemap(face_resolution);
    cubemap.ZFar = 100;
    const gm::VertexBuffer scene = make_scene();
    gm::gpu_set_cullmode(gm::cull_noculling);
    gm::gpu_set_ztestenable(true);
    gm::gpu_set_zwriteenable(true);
    int faces = 0;
    while (cubemap.set_target()) {
        gm::draw_clear_alpha(gm::c_black, 1);
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        gm::vertex_submit(scene, gm::pr_trianglelist, gm::Texture());
        cubemap.reset_target();
        ++faces;
    }
    gm::gpu_set_ztestenable(false);
    gm::gpu_set_zwriteenable(false);
    EXPECT_EQ(faces, 6);

    // the box straight ahead fills the face's middle, the boxes on the other
    // axes lie outside its 90 degrees
    for (int side = 0; side < 6; ++side) {
        SCOPED_TRACE(side);
        const gm::Surface face = cubemap.Sides[side];
        qirno_test::save_test_picture(face, "cubemap_face_" + std::to_string(side));
        EXPECT_EQ(colour_at(face, face_resolution / 2, face_resolution / 2), face_colours[side]);
        EXPECT_EQ(colour_at(face, face_resolution / 2 - 3, face_resolution / 2 + 2), face_colours[side]);
        EXPECT_EQ(colour_at(face, 0, 0), gm::c_black);
        EXPECT_EQ(colour_at(face, face_resolution - 1, face_resolution - 1), gm::c_black);
    }
    // The faces' projection keeps the engine's unflipped vertical scale, so
    // a face's up axis runs down its rows, where a camera's picture shows it
    // upright: the white cube above the +X cube lies below the middle of
    // face 0.
    EXPECT_EQ(colour_at(cubemap.Sides[0], face_resolution / 2, face_resolution * 3 / 4), gm::c_white);
    EXPECT_EQ(colour_at(cubemap.Sides[0], face_resolution / 2, face_resolution / 4), gm::c_black);

    // faces side by side from the left, the last two face widths at the
    // clear colour
    cubemap.to_single_surface(gm::c_gray, 1);
    qirno_test::save_test_picture(cubemap.Surface, "cubemap_strip");
    ASSERT_TRUE(gm::surface_exists(cubemap.Surface));
    EXPECT_EQ(gm::surface_get_width(cubemap.Surface), 8 * face_resolution);
    EXPECT_EQ(gm::surface_get_height(cubemap.Surface), face_resolution);
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        const double centre =
            colour_at(cubemap.Surface, slot * face_resolution + face_resolution / 2, face_resolution / 2);
        EXPECT_EQ(centre, slot < 6 ? face_colours[slot] : gm::c_gray);
        const double corner = colour_at(cubemap.Surface, slot * face_resolution + 1, 1);
        EXPECT_EQ(corner, slot < 6 ? gm::c_black : gm::c_gray);
    }

    gm::vertex_delete_buffer(scene);
    cubemap.destroy();
}

TEST_F(CubemapGpu, AFaceNeverRenderedKeepsTheStripsClearColour) {
    QIRNO_Cubemap cubemap(8);
    ASSERT_TRUE(cubemap.set_target());
    gm::draw_clear_alpha(gm::c_red, 1);
    cubemap.reset_target();
    cubemap.to_single_surface(gm::c_blue, 1);
    EXPECT_EQ(colour_at(cubemap.Surface, 4, 4), gm::c_red);
    for (int slot = 1; slot < 8; ++slot) EXPECT_EQ(colour_at(cubemap.Surface, slot * 8 + 4, 4), gm::c_blue) << slot;
    cubemap.destroy();
}

} // namespace
