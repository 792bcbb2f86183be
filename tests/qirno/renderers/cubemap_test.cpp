// The cube map's face views and projection, and the render-target interface,
// without a graphics context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qirno.hpp"

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The size checks come first so
// that the loop cannot index past the end of a shorter matrix.
void expect_matrix(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), 16u);
    ASSERT_EQ(want.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "element " << i;
}

TEST(Cubemap, StartsWithItsDefaultsAndImplementsTheRenderTarget) {
    const QIRNO_Cubemap cubemap(256);
    EXPECT_EQ(cubemap.Resolution, 256);
    EXPECT_EQ(cubemap.ZNear, 0.1);
    EXPECT_EQ(cubemap.ZFar, 8192);
    EXPECT_EQ(cubemap.Position.X, 0);
    for (gm::Surface side : cubemap.Sides) EXPECT_EQ(side.id, gm::noone);
    EXPECT_EQ(cubemap.Surface.id, gm::noone);
    // The counter holds the face the next set_target() will take, so a new cube map starts at face
    // 0.
    EXPECT_EQ(cubemap.render_to(), 0);
    EXPECT_TRUE(cubemap.implements(QIRNO_IRenderTarget::Interface));
    EXPECT_EQ(cubemap.inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_Cubemap"}));
}

// Registering the interface is enough for implements() to say yes, even though Bare overrides
// neither operation. The calls then land in the interface's own bodies, which throw.
TEST(Cubemap, RenderTargetWithoutItsOwnOperationsIsNotImplemented) {
    struct Bare : QIRNO_Class, QIRNO_IRenderTarget {
        Bare() { implement(QIRNO_IRenderTarget::Interface); }
    } bare;
    EXPECT_TRUE(bare.implements(QIRNO_IRenderTarget::Interface));
    for (int operation = 0; operation < 2; ++operation) {
        SCOPED_TRACE(operation == 0 ? "set_target" : "reset_target");
        try {
            if (operation == 0)
                bare.set_target();
            else
                bare.reset_target();
            // Reached only when the call returns normally, so a silent default body fails the
            // test.
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_NotImplementedException& e) {
            EXPECT_STREQ(e.what(), "Method not implemented!");
        }
    }
}

TEST(Cubemap, FaceViewsFollowTheFaceTable) {
    struct Case {
        const char* label;
        int side;
        QIRNO_Vec3 position;
        // An empty matrix means that only the points are checked.
        std::vector<double> view;
        // world points and where the view puts them
        std::vector<std::pair<QIRNO_Vec3, QIRNO_Vec3>> points;
    };
    // Points are row vectors, with the translation in the last four elements. For +X from (10, 0,
    // 0) the matrix gives view x = world y, view y = world z and view z = world x - 10, so (10, 5,
    // 3) lands on (5, 3, 0). View z is the distance along the face's direction: on -X from (1, 2,
    // 3), the point at x = -4 is 5 ahead.
    const std::vector<Case> cases = {
        {"+X from (10, 0, 0)",
         0,
         {10, 0, 0},
         {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -10, 1},
         {{{11, 0, 0}, {0, 0, 1}}, {{10, 5, 3}, {5, 3, 0}}, {{20, 0, 0}, {0, 0, 10}}}},
        {"+Z at the origin", 4, {0, 0, 0}, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {}},
        // on the face looking up, the view's up is world -X
        {"+Z from (10, 0, 0)", 4, {10, 0, 0}, {}, {{{10, 0, 10}, {0, 0, 10}}, {{9, 0, 10}, {0, 1, 10}}}},
        {"-X", 1, {1, 2, 3}, {}, {{{-4, 2, 3}, {0, 0, 5}}, {{1, 0, 4}, {2, 1, 0}}}},
        {"+Y", 2, {1, 2, 3}, {}, {{{1, 7, 3}, {0, 0, 5}}, {{0, 2, 3}, {1, 0, 0}}}},
        {"-Y", 3, {0, 0, 0}, {}, {{{0, -5, 0}, {0, 0, 5}}, {{2, 0, 1}, {2, 1, 0}}}},
        {"-Z", 5, {0, 0, 0}, {}, {{{0, 0, -5}, {0, 0, 5}}, {{1, 2, 0}, {2, 1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Cubemap cubemap(16);
        cubemap.Position = c.position;
        const std::vector<double> view = cubemap.get_view_matrix(c.side);
        if (!c.view.empty())
            expect_matrix(view, c.view);
        for (const auto& [world, want] : c.points) {
            // The fourth component is 1 so that the translation takes part.
            const QIRNO_Vec4 v = QIRNO_Vec4(world.X, world.Y, world.Z, 1).Transform(view);
            EXPECT_NEAR(v.X, want.X, 1e-9);
            EXPECT_NEAR(v.Y, want.Y, 1e-9);
            EXPECT_NEAR(v.Z, want.Z, 1e-9);
        }
    }
}

TEST(Cubemap, SharesOneSquareProjectionAndRejectsUnknownFaces) {
    QIRNO_Cubemap cubemap(64);
    cubemap.ZNear = 1;
    cubemap.ZFar = 100;
    // The projection takes no face argument. With 90 degrees and an aspect of 1, six such views
    // meet at their edges and cover all directions.
    expect_matrix(cubemap.get_projection_matrix(), gm::matrix_build_projection_perspective_fov(90, 1, 1, 100));
    // These are the nearest values outside the valid faces 0 to 5, one on each side.
    for (int side : {-1, 6}) {
        SCOPED_TRACE(side);
        EXPECT_THROW(cubemap.get_view_matrix(side), QIRNO_OutOfRangeException);
        EXPECT_THROW(cubemap.get_surface(side), QIRNO_OutOfRangeException);
    }
}

} // namespace
