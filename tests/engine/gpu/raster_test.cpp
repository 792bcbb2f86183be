/*
 * Draws small shapes on tiny surfaces and checks which pixels they light: coverage of triangles,
 * depth comparison, culling and the 2D view. A test makes its target first, then sets the state,
 * draws, and reads pixels back from the surface. After use_clip_space() the corners are given
 * straight in clip coordinates; the 2D test leaves that call out and works in pixels. Where a
 * surface is used for a further check it is cleared to alpha 0 first, so that older pixels can't
 * count as drawn.
 */
#include "gpu_fixture.hpp"

namespace gm::test {
namespace {

class Raster : public GpuTest {
protected:
    // '#' where the pixel is lit, '.' where it is clear, row 0 first.
    static std::vector<std::string> coverage(Surface s) {
        std::vector<std::string> rows;
        for (int y = 0; y < surface_get_height(s); ++y) {
            // Only the alpha byte, the top one, decides: opaque black counts as lit, and colour
            // under alpha 0 as clear.
            std::string row;
            for (int x = 0; x < surface_get_width(s); ++x)
                row += (surface_getpixel_ext(s, x, y) >> 24) != 0 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(Raster, TriangleCoversThePixelsOfItsClipCoordinatesWithRowZeroOnTop) {
    const Surface s = target(4, 4);
    use_clip_space();
    // clip y = -1 is the top row: the quarter x -1..0, y -1..0 is the top left
    vertex_submit(keep(triangles({-1, -1, 0, -1, 0, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, -1, 0}, c_white)),
                  pr_trianglelist, Texture{});
    EXPECT_EQ(coverage(s), (std::vector<std::string>{"##..", "##..", "....", "...."}));

    // one triangle whose right angle is at the top right
    draw_clear_alpha(c_black, 0.0);
    vertex_submit(keep(triangles({1, 1, 0, 1, -1, 0, -1, -1, 0}, c_white)), pr_trianglelist, Texture{});
    // The hypotenuse runs through the centres of pixels (0,0), (1,1), (2,2) and (3,3). It is the
    // triangle's left edge, so the fill rule gives those pixels to the triangle, and row 1 starts
    // at column 1.
    EXPECT_EQ(coverage(s), (std::vector<std::string>{"####", ".###", "..##", "...#"}));
}

TEST_F(Raster, DepthRunsFromZeroToOneWithLessEqual) {
    struct Case {
        const char* label;
        double first_z, second_z;
        int zfunc;
        std::int64_t expected; // the colour that wins
    };
    const Case cases[] = {
        {"nearer second wins", 0.6, 0.2, cmpfunc_lessequal, 0xFF0000FF},
        {"farther second loses", 0.2, 0.6, cmpfunc_lessequal, 0xFF00FF00},
        {"equal depth passes lessequal", 0.5, 0.5, cmpfunc_lessequal, 0xFF0000FF},
        {"equal depth fails less", 0.5, 0.5, cmpfunc_less, 0xFF00FF00},
        {"z 0 is drawn", 0.0, 0.0, cmpfunc_lessequal, 0xFF0000FF},
        {"z just under 1 is drawn", 0.999, 0.999, cmpfunc_lessequal, 0xFF0000FF},
        {"greater keeps the farther", 0.2, 0.6, cmpfunc_greater, 0xFF0000FF},
    };
    const Surface s = target(2, 2);
    use_clip_space();
    gpu_set_ztestenable(true);
    gpu_set_zwriteenable(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases need this clear to reset depth along with colour: "z 0 is drawn" leaves depth
        // 0 behind, and the next case's quads at 0.999 would fail against it.
        draw_clear_alpha(c_black, 0.0);
        // The first quad must land whatever the case goes on to test. Under cmpfunc_greater it
        // would have to beat the cleared depth, so the case's own function is set only for the
        // second quad.
        gpu_set_zfunc(cmpfunc_lessequal);
        const auto quad = [](double z) {
            return std::vector<double>{-1, -1, z, -1, 1, z, 1, 1, z, -1, -1, z, 1, 1, z, 1, -1, z};
        };
        vertex_submit(keep(triangles(quad(c.first_z), c_lime)), pr_trianglelist, Texture{});
        gpu_set_zfunc(c.zfunc);
        vertex_submit(keep(triangles(quad(c.second_z), c_red)), pr_trianglelist, Texture{});
        // Alpha is the top byte and red the lowest, so 0xFF0000FF means the second, red quad won
        // and 0xFF00FF00 that the first, lime one stayed.
        EXPECT_EQ(surface_getpixel_ext(s, 0, 0), c.expected);
    }
    // beyond the far plane nothing is drawn
    draw_clear_alpha(c_black, 0.0);
    gpu_set_zfunc(cmpfunc_always);
    vertex_submit(keep(triangles({-1, -1, 1.5, -1, 1, 1.5, 1, 1, 1.5}, c_red)), pr_trianglelist, Texture{});
    EXPECT_EQ(surface_getpixel_ext(s, 0, 0), 0);
}

TEST_F(Raster, CullModesDropTheWindingSeenOnScreen) {
    // On screen (row 0, clip y = -1, on top) the first triangle runs top
    // left, top right, bottom right: clockwise. The second runs the other way.
    const std::vector<double> clockwise{-1, -1, 0, 1, -1, 0, 1, 1, 0};
    // The same three corners with the last two swapped, so that winding is the only difference
    // between the triangles.
    const std::vector<double> counterclockwise{-1, -1, 0, 1, 1, 0, 1, -1, 0};
    struct Case {
        const char* label;
        int cull;
        bool clockwise_drawn, counterclockwise_drawn;
    };
    const Case cases[] = {
        {"no culling", cull_noculling, true, true},
        {"cull clockwise", cull_clockwise, false, true},
        {"cull counter-clockwise", cull_counterclockwise, true, false},
    };
    const Surface s = target(4, 4);
    use_clip_space();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gpu_set_cullmode(c.cull);
        draw_clear_alpha(c_black, 0.0);
        vertex_submit(keep(triangles(clockwise, c_white)), pr_trianglelist, Texture{});
        // Pixel (3,0) lies in the right-angled corner that both triangles share, well off the
        // hypotenuse, so it is empty only if the triangle was culled.
        EXPECT_EQ(surface_getpixel_ext(s, 3, 0) != 0, c.clockwise_drawn) << "clockwise";
        draw_clear_alpha(c_black, 0.0);
        vertex_submit(keep(triangles(counterclockwise, c_white)), pr_trianglelist, Texture{});
        EXPECT_EQ(surface_getpixel_ext(s, 3, 0) != 0, c.counterclockwise_drawn) << "counter-clockwise";
    }
}

TEST_F(Raster, TwoDViewPutsPixelsWhereTheirCoordinatesSay) {
    const Surface s = target(8, 8);
    gpu_set_blendenable(false);
    draw_point_colour(3, 5, c_red);
    draw_set_colour(c_white);
    draw_rectangle(4, 0, 6, 2, false);
    EXPECT_EQ(surface_getpixel(s, 3, 5), c_red);
    // The neighbours to the left and above stay clear, which would catch a point shifted by one
    // pixel or spread over several.
    EXPECT_EQ(surface_getpixel(s, 2, 5), 0);
    EXPECT_EQ(surface_getpixel(s, 3, 4), 0);
    // The far edges are exclusive: x from 4 to 6 lights columns 4 and 5, and y from 0 to 2 lights
    // rows 0 and 1, leaving row 2 empty.
    EXPECT_EQ(coverage(s)[0], "....##..");
    EXPECT_EQ(coverage(s)[1], "....##..");
    EXPECT_EQ(coverage(s)[2], "........");
}

} // namespace
} // namespace gm::test
