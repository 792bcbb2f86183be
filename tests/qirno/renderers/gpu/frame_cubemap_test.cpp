// The fixture rendered by the renderer into the six faces of a cube map from
// a point between the box and the sphere: each face shows what lies in its
// direction, with the face's up axis where the cube map puts it.
#include "frame_fixture.hpp"

#include "qirno/renderers/cubemap.hpp"

namespace qirno_test {
namespace {

using FrameCubemap = FrameTest;

// What a face pixel shows, by its colour: the fixture's materials are
// reddish (box), greenish (sphere), grey (ground) under white light, and the
// faces are cleared to the sky.
enum class Shows { Sky, Ground, Box, Sphere, Other };

Shows classify(const std::array<int, 4>& p) {
    if (p[0] == sky_red && p[1] == sky_green && p[2] == sky_blue)
        return Shows::Sky;
    if (p[0] > p[1] + 30 && p[0] > p[2] + 30)
        return Shows::Box;
    if (p[1] > p[0] + 30 && p[1] > p[2] + 20)
        return Shows::Sphere;
    if (std::abs(p[0] - p[1]) < 25 && std::abs(p[1] - p[2]) < 40)
        return Shows::Ground;
    return Shows::Other;
}

const char* name(Shows s) {
    switch (s) {
    case Shows::Sky: return "sky";
    case Shows::Ground: return "ground";
    case Shows::Box: return "box";
    case Shows::Sphere: return "sphere";
    default: return "something else";
    }
}

TEST_F(FrameCubemap, EachFaceShowsTheSceneInItsDirection) {
    constexpr int resolution = 64;
    auto cubemap = std::make_shared<QIRNO_Cubemap>(resolution);
    // 3 units before the sphere along +X, 2 before the box along +Y, at the
    // height of the sphere's centre
    cubemap->Position = QIRNO_Vec3(0.0, 2.0, 1.0);
    cubemap->ZNear = 0.1;
    cubemap->ZFar = 100.0;
    renderer->EnableShadows = true;
    renderer->set_size(resolution, resolution);
    scene->record();
    int faces = 0;
    while (cubemap->set_target()) {
        gm::draw_clear(gm::make_colour_rgb(sky_red, sky_green, sky_blue));
        // every face replays the same recording; the queues are cleared at the end
        renderer->render(false);
        cubemap->reset_target();
        ++faces;
    }
    for (const auto& queue : qirno_render_queues_get()) queue->clear();
    ASSERT_EQ(faces, 6);

    // The faces keep the unflipped projection of a cube map, so a face's up
    // axis runs down its rows: what lies above the horizon shows in the
    // bottom rows of the four side faces.
    const int mid = resolution / 2, firstRows = 3, lastRows = resolution - 4;
    struct Case {
        const char* face;
        int side;
        int x, y;
        Shows expected;
    };
    const Case cases[] = {
        {"+X, above the horizon", 0, mid, lastRows, Shows::Sky},
        {"+X, below the horizon", 0, mid, firstRows, Shows::Ground},
        {"-X, ahead", 1, mid, mid, Shows::Sphere},
        {"-X, above", 1, mid, lastRows, Shows::Sky},
        {"-X, below", 1, mid, firstRows, Shows::Ground},
        {"+Y, above the horizon", 2, mid, lastRows, Shows::Sky},
        {"+Y, below the horizon", 2, mid, firstRows, Shows::Ground},
        {"-Y, ahead", 3, mid, mid, Shows::Box},
        {"+Z", 4, mid, mid, Shows::Sky},
        {"-Z", 5, mid, mid, Shows::Ground},
    };
    for (int side = 0; side < 6; ++side)
        save_picture(read_picture(cubemap->get_surface(side)), "frame_cubemap_face" + std::to_string(side));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const Picture face = read_picture(cubemap->get_surface(c.side));
        const Shows seen = classify(face.at(c.x, c.y));
        EXPECT_EQ(seen, c.expected) << name(seen) << " instead of " << name(c.expected) << " "
                                    << describe(face.at(c.x, c.y));
    }
    cubemap->to_single_surface(gm::c_black, 1.0);
    save_picture(read_picture(cubemap->Surface), "frame_cubemap_strip");
    cubemap->destroy();
}

} // namespace
} // namespace qirno_test
