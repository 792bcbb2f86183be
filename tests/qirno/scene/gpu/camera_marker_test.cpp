// A marker drawn at a world point through an applied camera shows at the
// pixel world_to_screen gives, and the ray through that pixel runs through
// the point, for perspective and orthographic cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qirno.hpp"

#include "support/surface_pixels.hpp"
#include "support/test_meshes.hpp"

namespace {

constexpr int screen_width = 160;
constexpr int screen_height = 90;

// The surface's rectangle, for rays through its pixels.
struct SurfaceRect : QIRNO_IScreenRect {
    double get_width() const override { return screen_width; }
    double get_height() const override { return screen_height; }
    double get_x() const override { return 0; }
    double get_y() const override { return 0; }
};

// An axis-aligned cube of half size h around c, in one colour, in a format
// the engine's pass-through program reads.
gm::VertexBuffer make_cube(const QIRNO_Vec3& c, double h, double colour) {
    const gm::VertexFormat format = qirno_test::passthrough_format();
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format);
    qirno_test::add_colour_cube(vb, c.X, c.Y, c.Z, h, colour);
    gm::vertex_end(vb);
    gm::vertex_format_delete(format);
    return vb;
}

// The mean position of the pixels that are not black, in pixel units
// (a pixel's centre at +0.5), and how many there are.
struct Blob {
    double x = 0, y = 0;
    int count = 0;
};

Blob find_marker(gm::Surface surface) {
    const std::vector<std::uint8_t> bytes = qirno_test::surface_bytes(surface);
    Blob blob;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * screen_width + x) * 4;
            if (bytes[i] > 128) {
                blob.x += x + 0.5;
                blob.y += y + 0.5;
                ++blob.count;
            }
        }
    }
    if (blob.count > 0) {
        blob.x /= blob.count;
        blob.y /= blob.count;
    }
    return blob;
}

TEST(CameraMarker, ShowsWhereWorldToScreenSaysAndTheRayFindsIt) {
    struct Case {
        const char* label;
        bool orthographic;
        // the point, as distances along the camera's forward, right and up
        double ahead, right, up;
    };
    const std::vector<Case> cases = {
        {"perspective, above right", false, 10, 2.5, 1.5},
        {"perspective, below left", false, 8, -3, -1.2},
        {"orthographic, above left", true, 10, -2, 1},
        {"orthographic, below right", true, 5, 3, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_startup();
        auto camera = std::make_shared<QIRNO_Camera>();
        camera->AspectRatio = static_cast<double>(screen_width) / screen_height;
        camera->Orthographic = c.orthographic;
        camera->Width = 12;
        camera->Position = {2, -1, 3};
        camera->Direction = 35;
        camera->DirectionUp = -15;
        camera->AudioListener = false;
        camera->update_matrices();
        const QIRNO_Vec3 point = camera->Position.Add(camera->get_forward().Scale(c.ahead))
                                     .Add(camera->get_right().Scale(c.right))
                                     .Add(camera->get_up().Scale(c.up));

        const gm::Surface surface = gm::surface_create(screen_width, screen_height);
        const gm::VertexBuffer cube = make_cube(point, 0.12, gm::c_red);
        gm::surface_set_target(surface);
        gm::draw_clear_alpha(gm::c_black, 1.0);
        camera->apply();
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        gm::gpu_set_cullmode(gm::cull_noculling);
        gm::vertex_submit(cube, gm::pr_trianglelist, gm::Texture());
        gm::surface_reset_target();
        qirno_test::save_test_picture(surface, "camera_marker_" + std::to_string(&c - cases.data()));

        const Blob blob = find_marker(surface);
        ASSERT_GT(blob.count, 0) << "the marker is in the picture";
        const auto screen = camera->world_to_screen(point, screen_width, screen_height);
        ASSERT_TRUE(screen.has_value());
        EXPECT_NEAR(blob.x, screen->X, 0.75);
        EXPECT_NEAR(blob.y, screen->Y, 0.75);
        // a point above the line of sight is in the upper half of the picture
        EXPECT_EQ(blob.y<screen_height / 2.0, c.up> 0);

        const SurfaceRect rect;
        const QIRNO_Vec2 pixel(blob.x, blob.y);
        const QIRNO_Vec3 direction = camera->screen_point_to_vec3(pixel, &rect);
        const QIRNO_Vec3 origin = camera->screen_point_to_origin(pixel, &rect);
        // how far the ray passes from the point, against the size of a pixel
        // there
        const QIRNO_Vec3 toPoint = point.Sub(origin);
        const double miss = toPoint.Sub(direction.Scale(toPoint.Dot(direction))).Length();
        const double pixelSize =
            c.orthographic ? camera->Width / screen_width : 2 * c.ahead * std::tan(M_PI / 6) / screen_height;
        EXPECT_LT(miss, 0.75 * pixelSize);
        EXPECT_GT(toPoint.Dot(direction), 0) << "the ray points at it, not away";

        gm::vertex_delete_buffer(cube);
        gm::surface_free(surface);
        camera->destroy();
        qirno_shutdown();
    }
}

} // namespace
