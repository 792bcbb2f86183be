// FXAA on a hard edge: the stairs of an aliased diagonal get in-between
// values, flat areas and a picture with no edge stay as they were.
#include "post_picture.hpp"

#include "qirno/renderers/post_processor.hpp"

#include <cstdlib>
#include <string>

namespace qirno_test {
namespace {

constexpr int size = 64;

// White above a line that climbs one pixel every two columns, black below:
// only 0 and 255, so every stair is a hard step.
double edge_row(int x) { return 16.0 + 0.5 * x; }
Rgba diagonal(int x, int y) { return y + 0.5 < edge_row(x) ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255}; }

bool in_between(const Rgba& c) { return c[0] > 16 && c[0] < 239; }

using Fxaa = PostPictureTest;

TEST_F(Fxaa, SoftensAHardDiagonalEdgeAndLeavesFlatAreas) {
    struct Case {
        const char* label;
        QIRNO_EAntialiasing antialiasing;
        bool softens;
    } cases[] = {{"none", QIRNO_EAntialiasing::None, false}, {"fxaa", QIRNO_EAntialiasing::FXAA, true}};
    const gm::Surface picture = make_picture(size, size, diagonal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_PostProcessor post;
        post.Antialiasing = c.antialiasing;
        const std::string name = std::string("fxaa_diagonal_") + c.label;
        const Pixels out = draw_to_pixels(
            size, size, {0, 0, 0, 0}, [&] { post.draw(picture, 0, 0); }, name.c_str());
        int softenedColumns = 0;
        for (int x = 4; x < size - 4; ++x) {
            bool softened = false;
            for (int y = 0; y < size; ++y) {
                const Rgba got = out.at(x, y);
                const double away = std::abs(y + 0.5 - edge_row(x));
                if (away > 3) {
                    ASSERT_EQ(got, diagonal(x, y)) << x << ", " << y;
                } else if (in_between(got)) {
                    softened = true;
                    // the edge is grey, not tinted
                    EXPECT_EQ(got[0], got[1]);
                    EXPECT_EQ(got[1], got[2]);
                }
            }
            softenedColumns += softened;
        }
        if (c.softens)
            EXPECT_EQ(softenedColumns, size - 8);
        else
            EXPECT_EQ(softenedColumns, 0);
        post.destroy();
    }
    gm::surface_free(picture);
}

TEST_F(Fxaa, KeepsAPictureWithoutEdges) {
    // a ramp too gentle to count as an edge anywhere
    const gm::Surface picture = make_picture(size, size, [](int x, int y) { return Rgba{x * 2, y * 2, 100, 255}; });
    const Pixels in = read(picture);
    QIRNO_PostProcessor post;
    post.Antialiasing = QIRNO_EAntialiasing::FXAA;
    const Pixels out = draw_to_pixels(size, size, {0, 0, 0, 0}, [&] { post.draw(picture, 0, 0); });
    int worst = 0;
    for (std::size_t i = 0; i < in.bytes.size(); ++i) worst = std::max(worst, std::abs(in.bytes[i] - out.bytes[i]));
    EXPECT_LE(worst, 1);
    post.destroy();
    gm::surface_free(picture);
}

// A shallow edge, one row every eight columns: under each stair the blend
// grows from the stair's start to the step at its end, which only a search
// along the edge can tell.
TEST_F(Fxaa, BlendsALongStairByHowFarItsPixelsLieFromItsEnds) {
    const gm::Surface picture = make_picture(size, size, [](int x, int y) {
        return y < 20 + x / 8 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
    });
    QIRNO_PostProcessor post;
    post.Antialiasing = QIRNO_EAntialiasing::FXAA;
    const Pixels out = draw_to_pixels(
        size, size, {0, 0, 0, 0}, [&] { post.draw(picture, 0, 0); }, "fxaa_shallow");
    for (int start : {16, 24, 32}) {
        SCOPED_TRACE(start);
        // the first black row under the stair
        const int row = 20 + start / 8;
        for (int x = start; x < start + 7; ++x) EXPECT_LE(out.at(x, row)[0], out.at(x + 1, row)[0]) << x;
        EXPECT_GT(out.at(start + 7, row)[0] - out.at(start, row)[0], 64);
        // two pixels whose 3 x 3 neighbourhoods are alike, told apart by
        // where they lie on the stair
        EXPECT_LT(out.at(start + 2, row)[0], out.at(start + 5, row)[0]);
    }
    post.destroy();
    gm::surface_free(picture);
}

} // namespace
} // namespace qirno_test
