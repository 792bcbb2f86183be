// The fixture scene itself, drawn through the queues with a plain engine
// camera: the projection helper puts each object where its pixels are.
#include "frame_fixture.hpp"

namespace qirno_test {
namespace {

using FrameScene = FrameTest;

TEST_F(FrameScene, EachObjectShowsWhereTheProjectionPutsIt) {
    const Picture frame = draw_plain_frame();
    save_picture(frame, "frame_scene_plain");
    for (const char* name : {"box", "crate", "sphere"}) {
        SCOPED_TRACE(name);
        const auto& o = scene->object(name);
        const QIRNO_Vec3 top(o.position.X, o.position.Y, o.boxMax.Z - 0.05);
        const auto p = frame.at(fixture_project(top, size, size));
        EXPECT_NE(p[2], skyBlue) << describe(p);
    }
    const auto sky = frame.at(size / 2, 1);
    EXPECT_EQ(sky, (std::array<int, 4>{skyRed, skyGreen, skyBlue, 255}));
}

} // namespace
} // namespace qirno_test
