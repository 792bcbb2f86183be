/*
 * Checks that render targets nest as a stack and that surfaces, their textures and the sprites cut
 * from them behave through drawing, resizing, loss and deletion. The tests paint known colours
 * with the drawing calls and read single pixels back to see where they landed. Setting a target
 * replaces the caller's matrices, and the matching reset brings back both the earlier target and
 * its matrices, so sets and resets have to pair up before a surface is freed.
 */
#include "gpu_fixture.hpp"

namespace gm::test {
namespace {

class TargetStack : public GpuTest {};

TEST_F(TargetStack, TargetsNestAndRestoreTheCallersMatrices) {
    const auto caller_view = matrix_build_lookat(1, 2, 3, 4, 5, 6, 0, 0, 1);
    const auto caller_projection = matrix_build_projection_perspective_fov(60, 1.5, 1, 100);
    matrix_set(matrix_view, caller_view);
    matrix_set(matrix_projection, caller_projection);
    // The matrices are read back rather than compared with the built values, so the later checks
    // are against the form in which they were stored.
    const auto stored_view = matrix_get(matrix_view);
    const auto stored_projection = matrix_get(matrix_projection);

    const Surface outer = surface_create(8, 4);
    const Surface inner = surface_create(2, 2);
    ASSERT_TRUE(surface_set_target(outer));
    const auto outer_projection = matrix_get(matrix_projection);
    EXPECT_NE(outer_projection, stored_projection);
    ASSERT_TRUE(surface_set_target(inner));
    EXPECT_EQ(surface_get_target(), inner);
    EXPECT_NE(matrix_get(matrix_projection), outer_projection) << "a 2D view of the inner size";

    // what the inner target draws lands on the inner surface only
    draw_clear_alpha(c_red, 1.0);
    EXPECT_TRUE(surface_reset_target());
    EXPECT_EQ(surface_get_target(), outer);
    EXPECT_EQ(matrix_get(matrix_projection), outer_projection);
    draw_clear_alpha(c_blue, 1.0);
    EXPECT_TRUE(surface_reset_target());
    EXPECT_TRUE(surface_get_target().is_none());
    EXPECT_EQ(matrix_get(matrix_view), stored_view);
    EXPECT_EQ(matrix_get(matrix_projection), stored_projection);
    // Two sets have been undone by two resets, so a third finds the stack empty and reports false
    // instead of throwing.
    EXPECT_FALSE(surface_reset_target()) << "nothing left to reset";

    // Blue was painted after the inner target was reset, so red here shows the second clear did
    // not reach it; (7, 3) is the far corner of the 8 by 4 surface.
    EXPECT_EQ(surface_getpixel(inner, 1, 1), c_red);
    EXPECT_EQ(surface_getpixel(outer, 7, 3), c_blue);
    surface_free(inner);
    surface_free(outer);
}

TEST_F(TargetStack, SurfacesDrawIntoEachOtherAtTheirPixels) {
    const Surface source = surface_create(2, 2);
    surface_set_target(source);
    draw_clear_alpha(c_lime, 1.0);
    draw_point_colour(1, 0, c_red);
    surface_reset_target();

    const Surface s = target(6, 6);
    // The 2 by 2 source covers columns 3 to 4 and rows 2 to 3, so its red pixel at (1, 0) lands on
    // (4, 2). Column 5 and row 4 are the first ones past its edges and must stay 0.
    draw_surface(source, 3, 2);
    EXPECT_EQ(surface_getpixel(s, 3, 2), c_lime);
    EXPECT_EQ(surface_getpixel(s, 4, 2), c_red);
    EXPECT_EQ(surface_getpixel(s, 4, 3), c_lime);
    EXPECT_EQ(surface_getpixel_ext(s, 5, 2), 0);
    EXPECT_EQ(surface_getpixel_ext(s, 3, 4), 0);
    surface_free(source);
}

TEST_F(TargetStack, SurfacesResizeKeepTheirIdAndCanBeLost) {
    const Surface s = surface_create(4, 4);
    const Texture texture = surface_get_texture(s);
    // Fractions are dropped, 10.7 to 10 and 3.2 to 3. The texture handle taken before the resize
    // stays valid and reports the new size: one texel of 10 is 0.1 wide.
    surface_resize(s, 10.7, 3.2);
    EXPECT_TRUE(surface_exists(s));
    EXPECT_EQ(surface_get_width(s), 10);
    EXPECT_EQ(surface_get_height(s), 3);
    EXPECT_EQ(surface_get_texture(s), texture);
    EXPECT_DOUBLE_EQ(texture_get_texel_width(texture), 0.1);

    surface_set_target(s);
    EXPECT_THROW(surface_free(s), Error) << "a current target";
    surface_reset_target();

    // A lost surface takes its texture with it. Setting it as target then reports false, while
    // asking for its size throws.
    detail::surface_mark_lost(s);
    EXPECT_FALSE(surface_exists(s));
    EXPECT_FALSE(surface_set_target(s));
    EXPECT_FALSE(texture_exists(texture));
    EXPECT_THROW(surface_get_width(s), Error);
    surface_free(s); // gone already: nothing happens
}

TEST_F(TargetStack, SpritesCopyExactPixelsFromSurfaces) {
    const Surface s = target(4, 4);
    // Without blending a draw replaces the pixel, alpha included, which the exact 32-bit
    // comparisons below depend on.
    gpu_set_blendenable(false);
    draw_clear_alpha(c_black, 1.0);
    draw_point_colour(1, 1, 0x123456);
    draw_point_colour(2, 1, c_white);
    // The region starts at (1, 1), so the two points become the sprite's top row and its bottom
    // row is opaque black.
    const Sprite sprite = sprite_create_from_surface(s, 1, 1, 2, 2, false, false, 0, 0);
    ASSERT_TRUE(sprite_exists(sprite));
    EXPECT_EQ(sprite_get_width(sprite), 2);
    // Columns 3 to 4 would be needed, but the last column of the surface is 3.
    EXPECT_THROW(sprite_create_from_surface(s, 3, 3, 2, 2), Error);

    draw_clear_alpha(c_black, 0.0);
    draw_sprite(sprite, 0, 0, 0);
    EXPECT_EQ(surface_getpixel_ext(s, 0, 0), 0xFF123456);
    EXPECT_EQ(surface_getpixel_ext(s, 1, 0), 0xFFFFFFFF);
    EXPECT_EQ(surface_getpixel_ext(s, 0, 1), 0xFF000000);
    EXPECT_EQ(surface_getpixel_ext(s, 2, 0), 0);

    const Texture texture = sprite_get_texture(sprite, 0);
    // The image fills its own texture, so the coordinates span 0 to 1 and one of its two rows is
    // 0.5 high.
    EXPECT_EQ(texture_get_uvs(texture), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_DOUBLE_EQ(texture_get_texel_height(texture), 0.5);
    sprite_delete(sprite);
    EXPECT_FALSE(texture_exists(texture));
    // a texture that is gone binds white and draws without fault
    draw_clear_alpha(c_black, 0.0);
    texture_set_stage(1, texture);
    vertex_submit(keep(triangles({-1, -1, 0, -1, 1, 0, 1, 1, 0}, c_white)), pr_trianglelist, texture);
}

} // namespace
} // namespace gm::test
