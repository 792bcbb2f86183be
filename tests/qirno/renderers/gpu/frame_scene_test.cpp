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
        EXPECT_NE(p[2], sky_blue) << describe(p);
    }
    const auto sky = frame.at(size / 2, 1);
    EXPECT_EQ(sky, (std::array<int, 4>{sky_red, sky_green, sky_blue, 255}));
}

// The probes of every frame test find their pixels with the plain matrices;
// the orbiting camera the frames are drawn through must give the same.
TEST_F(FrameScene, TheOrbitingCameraSeesWhatThePlainLookAtSees) {
    const auto camera = fixture_camera();
    const auto view = camera->get_view_mat(), plainView = fixture_view_matrix();
    const auto projection = camera->get_proj_mat(), plainProjection = fixture_projection_matrix();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(view[i], plainView[i], 1e-4);
        EXPECT_NEAR(projection[i], plainProjection[i], 1e-4);
    }
    camera->destroy();
}

} // namespace
} // namespace qirno_test
