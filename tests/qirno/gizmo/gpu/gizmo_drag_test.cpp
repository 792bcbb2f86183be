// Drags scripted through the deterministic mode's input, against values
// worked by hand on the ground plane (see drag_run.hpp for the pixel
// mapping). A press in frame 2 grabs; the first edit step is frame 3.
#include "drag_run.hpp"
#include "gizmo_store.hpp"

#include "support/fresh_library.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qirno_test {
namespace {

class GizmoDrag : public ::testing::Test {
protected:
    void SetUp() override { restart_library(); }
    void TearDown() override { stop_library(); }
};

void expect_at(const PlacedThing& thing, double x, double y, double z = 0.0, double tolerance = 1e-4) {
    EXPECT_NEAR(thing.x, x, tolerance);
    EXPECT_NEAR(thing.y, y, tolerance);
    EXPECT_NEAR(thing.z, z, tolerance);
}

void expect_vec(const QIRNO_Vec3& v, double x, double y, double z, double tolerance = 1e-4) {
    EXPECT_NEAR(v.X, x, tolerance);
    EXPECT_NEAR(v.Y, y, tolerance);
    EXPECT_NEAR(v.Z, z, tolerance);
}

// A grab at `from` in frame 2, the mouse at `from` in frame 3, at `to` from
// frame 4 (with `keys` held), released in frame 6.
std::string drag_script(const std::string& from, const std::string& to, const std::string& keys = "-") {
    return "0 - - " + from + "\n2 - left -\n4 " + keys + " left " + to + "\n6 - - -\n";
}

TEST_F(GizmoDrag, MovesAlongAnAxisAsAGroupSnappingToTheWorldGrid) {
    DragRun run;
    // the second is mirrored: its offset stays as it is on a plain move
    run.things = {{10.2, 0, 0, 30, 1, 1}, {20.2, 0, 0, 0, -1, 1}};
    run.script = drag_script(pixel_over(15.2, 0), pixel_over(27.7, -3));
    const auto frames = run.run();

    expect_vec(frames[2].position, 15.2, 0, 0);
    EXPECT_TRUE(frames[2].editing);
    EXPECT_FALSE(frames[2].mouseLocked);
    // the first drag frame marks the drag's start; the mouse has not moved,
    // and the gizmo already goes onto the grid, the offsets (5 each way) with it
    EXPECT_TRUE(frames[3].mouseLocked);
    EXPECT_TRUE(frames[3].cursorSaved);
    expect_vec(frames[3].position, 15, 0, 0);
    expect_at(frames[3].things[0], 10, 0);
    // 12.5 along X (the sideways motion is dropped), snapped: 27.7 to 28
    expect_vec(frames[4].position, 28, 0, 0);
    expect_at(frames[4].things[0], 23, 0);
    expect_at(frames[4].things[1], 33, 0);
    EXPECT_NEAR(frames[4].things[0].angle, 30, 1e-3);
    EXPECT_EQ(frames[4].things[1].xscale, -1);
    // released: committed and re-centred, the drag state cleared
    EXPECT_FALSE(frames[6].editing);
    EXPECT_FALSE(frames[6].mouseLocked);
    EXPECT_FALSE(frames[6].cursorSaved);
    expect_vec(frames[6].position, 28, 0, 0);
    expect_at(frames[9].things[1], 33, 0);
}

TEST_F(GizmoDrag, SnapsAMoveByLengthInLocalSpaceAndFreeMovesToTheGrid) {
    struct Case {
        const char* label;
        std::int64_t axis;
        std::int64_t space;
        double gridX;
        double toX, toY;
        const char* keys;
        double x, y;
    } cases[] = {
        // the move's length in steps of the axis's grid component, either
        // way along the axis; the other coordinates stay off the grid
        {"local, 2.5 by 0.75", QIRNO_EEditAxis::X, QIRNO_EEditSpace::Local, 0.75, 2.5, 0, "-", 2.55, 0.4},
        {"local, 1.5 by 0.75", QIRNO_EEditAxis::X, QIRNO_EEditSpace::Local, 0.75, 1.5, 0.5, "-", 1.8, 0.4},
        {"local, 0.5 by 1.25", QIRNO_EEditAxis::X, QIRNO_EEditSpace::Local, 1.25, 0.5, 0, "-", 0.3, 0.4},
        {"local, back 1.5 by 1.25", QIRNO_EEditAxis::X, QIRNO_EEditSpace::Local, 1.25, -1.5, 0, "-", -0.95, 0.4},
        {"local, Alt held", QIRNO_EEditAxis::X, QIRNO_EEditSpace::Local, 0.75, 1.5, 0, "alt", 1.8, 0.4},
        {"local, no X step", QIRNO_EEditAxis::X, QIRNO_EEditSpace::Local, 0, 2.5, 0, "-", 2.8, 0.4},
        // the free move keeps the grab's offset, snapped in either space
        {"free, global", QIRNO_EEditAxis::All, QIRNO_EEditSpace::Global, 1, 2.5, 1.5, "-", 3, 2},
        {"free, local", QIRNO_EEditAxis::All, QIRNO_EEditSpace::Local, 1, 2.5, 1.5, "-", 3, 2},
        {"free, Alt held", QIRNO_EEditAxis::All, QIRNO_EEditSpace::Global, 1, 2.5, 1.5, "alt", 2.8, 1.9},
        // an axis move in global space puts every coordinate on the grid
        {"global along Y", QIRNO_EEditAxis::Y, QIRNO_EEditSpace::Global, 1, 5, 1.5, "-", 0, 2},
        // no handle, or two axes at once, moves nothing
        {"two axes", QIRNO_EEditAxis::X | QIRNO_EEditAxis::Y, QIRNO_EEditSpace::Global, 1, 2.5, 1.5, "-", 0.3, 0.4},
        {"no axis", QIRNO_EEditAxis::None, QIRNO_EEditSpace::Global, 1, 2.5, 1.5, "-", 0.3, 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DragRun run;
        run.things = {{0.3, 0.4, 0}};
        run.grabAxis = c.axis;
        run.setup = [&c](QIRNO_Gizmo& gizmo) {
            gizmo.EditSpace = c.space;
            gizmo.GridSize.X = c.gridX;
        };
        run.script = drag_script(pixel_over(0, 0), pixel_over(c.toX, c.toY), c.keys);
        const auto frames = run.run();
        expect_at(frames[5].things[0], c.x, c.y);
    }
}

TEST_F(GizmoDrag, TurnsTheGroupAQuarterTurnAboutTheCentreWithTheAngleSnap) {
    struct Case {
        const char* label;
        double angleSnap;
        double toX, toY;
        const char* keys;
        double sweep;   // the raw angle
        double applied; // after the snap
    } cases[] = {
        {"a quarter turn", 1, 0, 5, "-", -90, -90},
        {"snapped down to 30", 15, 4.5, 2, "-", -23.9625, -30},
        {"Alt: the raw angle", 15, 4.5, 2, "alt", -23.9625, -23.9625},
        {"no snap step", 0, 4.5, 2, "-", -23.9625, -23.9625},
        {"back the other way", 15, 4.5, -2, "-", 23.9625, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DragRun run;
        run.things = {{2, 0, 0}, {-2, 0, 0}};
        run.grabAxis = QIRNO_EEditAxis::Z;
        run.grabType = QIRNO_EEditType::Rotation;
        run.setup = [&c](QIRNO_Gizmo& gizmo) { gizmo.AngleSnap = c.angleSnap; };
        run.script = drag_script(pixel_over(5, 0), pixel_over(c.toX, c.toY), c.keys);
        const auto frames = run.run();
        expect_vec(frames[4].rotateBy, 0, 0, c.sweep, 1e-3);
        const double a = -c.applied * M_PI / 180.0;
        // the mouse went round anticlockwise seen from above, and so do the
        // offsets; the instances' angles are those of the same turn in [0, 360)
        expect_at(frames[4].things[0], 2 * std::cos(a), 2 * std::sin(a));
        expect_at(frames[4].things[1], -2 * std::cos(a), -2 * std::sin(a));
        const double angle = std::fmod(360.0 + c.applied, 360.0);
        EXPECT_NEAR(frames[4].things[0].angle, angle, 1e-3);
        EXPECT_NEAR(frames[4].things[1].angle, angle, 1e-3);
        // the centre does not move
        expect_vec(frames[4].position, 0, 0, 0);
    }
}

TEST_F(GizmoDrag, ScalesByTheMotionWithTheSpeedKeys) {
    struct Case {
        const char* keys;
        double delta;
    } cases[] = {{"-", 2}, {"shift", 10}, {"control", 0.2}, {"shift,control", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        DragRun run;
        run.things = {{3, 0, 0}, {-3, 0, 0}};
        run.grabType = QIRNO_EEditType::Scale;
        run.script = drag_script(pixel_over(0, 0), pixel_over(2, 0.5), c.keys);
        const auto frames = run.run();
        expect_vec(frames[4].scaleBy, c.delta, 0, 0);
        const double scale = 1 + c.delta;
        EXPECT_NEAR(frames[4].things[0].xscale, scale, 1e-4);
        EXPECT_NEAR(frames[4].things[0].yscale, 1, 1e-9);
        expect_at(frames[4].things[0], 3 * scale, 0);
        expect_at(frames[4].things[1], -3 * scale, 0);
    }
}

TEST_F(GizmoDrag, CancelPutsBackEveryCapturedValueInItsFrame) {
    struct Case {
        const char* label;
        std::int64_t type, axis;
    } cases[] = {
        {"move", QIRNO_EEditType::Position, QIRNO_EEditAxis::X},
        {"rotate", QIRNO_EEditType::Rotation, QIRNO_EEditAxis::Z},
        {"scale", QIRNO_EEditType::Scale, QIRNO_EEditAxis::All},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DragRun run;
        run.things = {{3, 1, 2, 40, 2, 0.5}, {-1, 1, 2, 0, 1, 1}};
        run.grabType = c.type;
        run.grabAxis = c.axis;
        // escape in frame 5 with the button held, then further motion
        run.script = "0 - - " + pixel_over(2, 0) + "\n2 - left -\n4 - left " + pixel_over(4, 3) +
                     "\n5 escape left -\n6 - left " + pixel_over(-3, 4) + "\n";
        const auto frames = run.run();
        const PlacedThing& moved = frames[4].things[0];
        EXPECT_TRUE(moved.x != 3 || moved.angle != 40 || moved.xscale != 2) << "the drag changed nothing";
        EXPECT_FALSE(frames[5].editing);
        for (std::size_t f : {5u, 7u}) {
            SCOPED_TRACE(f);
            expect_at(frames[f].things[0], 3, 1, 2);
            EXPECT_NEAR(frames[f].things[0].angle, 40, 1e-3);
            EXPECT_NEAR(frames[f].things[0].xscale, 2, 1e-9);
            EXPECT_NEAR(frames[f].things[0].yscale, 0.5, 1e-9);
            expect_at(frames[f].things[1], -1, 1, 2);
            expect_vec(frames[f].position, 1, 1, 2);
        }
    }
}

TEST_F(GizmoDrag, TheCycleKeysStepTheEditTypeAndSpaceAndAnEmptyKeyStepsNothing) {
    DragRun run;
    run.things = {{0, 0, 0}};
    run.script = "1 tab - -\n2 - - -\n3 tab,space - -\n4 - - -\n5 tab,space - -\n6 - - -\n";
    auto frames = run.run();
    EXPECT_EQ(frames[1].editType, QIRNO_EEditType::Rotation);
    EXPECT_EQ(frames[3].editType, QIRNO_EEditType::Scale);
    EXPECT_EQ(frames[3].editSpace, QIRNO_EEditSpace::Local);
    EXPECT_EQ(frames[5].editType, QIRNO_EEditType::Position);
    EXPECT_EQ(frames[5].editSpace, QIRNO_EEditSpace::Global);

    run.setup = [](QIRNO_Gizmo& gizmo) { gizmo.KeyNextEditType.reset(); };
    frames = run.run();
    EXPECT_EQ(frames[5].editType, QIRNO_EEditType::Position);
    EXPECT_EQ(frames[3].editSpace, QIRNO_EEditSpace::Local);
}

TEST_F(GizmoDrag, AnInstanceDestroyedDuringADragLeavesTheOthersBeingEdited) {
    DragRun run;
    run.things = {{0, 0, 0}, {4, 0, 0}};
    run.beforeUpdate = [](QIRNO_Gizmo& gizmo, std::int64_t frame) {
        if (frame == 4)
            gm::instance_destroy(static_cast<gm::InstanceId>(gizmo.Selected[1]));
    };
    run.script = drag_script(pixel_over(2, 0), pixel_over(5, 0));
    const auto frames = run.run();
    EXPECT_EQ(frames[3].selected, 2u);
    EXPECT_EQ(frames[4].selected, 1u);
    expect_at(frames[4].things[0], 3, 0);
}

// A move of a selection holding a zero scale keeps every offset; a scale
// drag of a zero-scaled instance cannot stretch its offset and leaves it.
TEST_F(GizmoDrag, ACapturedScaleOfZeroNeitherCollapsesNorThrowsTheOffsets) {
    DragRun run;
    run.things = {{-2, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 1, 1}};
    run.script = drag_script(pixel_over(0, 0), pixel_over(3, 0));
    auto frames = run.run();
    expect_at(frames[4].things[0], 1, 0);
    expect_at(frames[4].things[1], 5, 0);

    run.grabType = QIRNO_EEditType::Scale;
    frames = run.run();
    expect_at(frames[4].things[0], -2, 0);
    EXPECT_NEAR(frames[4].things[0].xscale, 3, 1e-4);
    expect_at(frames[4].things[1], 8, 0);
}

// An instance whose parent is tilted: the selection still turns about the
// world axis grabbed, and the instance's world rotation turns by the same
// quarter turn about that axis.
TEST_F(GizmoDrag, ARotatedParentTurnsTheSelectionAboutTheGrabbedWorldAxis) {
    InstanceStore store;
    const QIRNO_Matrix tilt = QIRNO_Matrix().RotateEuler(90, 0, 0);
    store[1].position = QIRNO_Vec3(2, 0, 0);
    store[1].global = tilt;
    store[2].position = QIRNO_Vec3(-2, 0, 0);
    store[2].global = tilt;
    DragRun run;
    run.grabAxis = QIRNO_EEditAxis::Z;
    run.grabType = QIRNO_EEditType::Rotation;
    run.setup = [&store](QIRNO_Gizmo& gizmo) {
        store.attach(gizmo);
        gizmo.select(1).select(2);
    };
    run.script = drag_script(pixel_over(5, 0), pixel_over(0, 5));
    run.run();
    expect_vec(store[1].position, 0, 2, 0);
    expect_vec(store[2].position, 0, -2, 0);
    const QIRNO_Matrix world = QIRNO_Matrix().RotateEuler(store[1].rotation).Mul(tilt);
    QIRNO_Quaternion quarter;
    quarter.FromAxisAngle(QIRNO_Vec3(0, 0, 1), -90);
    const QIRNO_Matrix expected = tilt.RotateQuat(quarter);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(world.Raw[i], expected.Raw[i], 1e-4) << i;
}

} // namespace
} // namespace qirno_test
