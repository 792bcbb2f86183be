// Picking in the fixture's frame: the renderer reads back, under a window
// point, the id that the object drawn there recorded, for every object of
// the scene, and 0 over the sky; the camera's world_to_screen puts each
// object's point on those pixels.
#include "frame_fixture.hpp"

namespace qirno_test {
namespace {

using FramePicking = FrameTest;

TEST_F(FramePicking, EachObjectsPixelsReadItsIdAndTheSkyReadsNone) {
    renderer->RenderInstanceIDs = true;
    const Picture frame = render_frame();
    struct Probe {
        const char* object;
        QIRNO_Vec3 point; // a point of its surface that the camera sees
    };
    const auto& box = scene->object("box");
    const auto& crate = scene->object("crate");
    const auto& sphere = scene->object("sphere");
    const Probe probes[] = {
        {"ground", QIRNO_Vec3(-5.0, -6.0, 0.0)},
        {"box", QIRNO_Vec3(box.position.X, box.position.Y, box.boxMax.Z)},
        {"crate", QIRNO_Vec3(crate.position.X, crate.position.Y, crate.boxMax.Z)},
        {"sphere", sphere.position.Add(FixtureScene::eye().Sub(sphere.position).Normalize())},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.object);
        const QIRNO_Vec2 p = fixture_project(probe.point, size, size);
        const double id = static_cast<double>(renderer->get_instance_id(p.X, p.Y));
        EXPECT_EQ(id, static_cast<double>(scene->object(probe.object).id));
        // the camera finds the point where the picture has it
        const auto screen = camera->world_to_screen(probe.point, size, size);
        ASSERT_TRUE(screen.has_value());
        EXPECT_NEAR(screen->X, p.X, 0.5);
        EXPECT_NEAR(screen->Y, p.Y, 0.5);
    }
    // the sky, at the top of the picture
    EXPECT_EQ(static_cast<double>(renderer->get_instance_id(size / 2.0, 1.0)), 0.0);
    EXPECT_EQ(frame.at(size / 2, 1), (std::array<int, 4>{sky_red, sky_green, sky_blue, 255}));
}

// A renderer placed at an offset in the window with a render scale maps the
// window point into its own picture before reading.
TEST_F(FramePicking, ARectangleAndRenderScaleAreTakenIntoAccount) {
    renderer->RenderInstanceIDs = true;
    renderer->set_rectangle(20, 10, size, size);
    renderer->RenderScale = 0.5;
    render_frame();
    const QIRNO_Vec2 p = fixture_project(scene->object("box").position.Add(QIRNO_Vec3(0, 0, 1)), size, size);
    EXPECT_EQ(static_cast<double>(renderer->get_instance_id(20 + p.X, 10 + p.Y)),
              static_cast<double>(scene->object("box").id));
    EXPECT_EQ(static_cast<double>(renderer->get_instance_id(20 + size / 2.0, 11.0)), 0.0);
}

} // namespace
} // namespace qirno_test
