// The graphics layer on its own: a lit-looking cube of coloured triangles in
// perspective, a sprite, a surface drawn into another, and text. In a window
// it shows for three seconds; headless (no display, or QIRNO_HEADLESS=1) it
// draws one frame. Either way the frame is written to sample_scene.png, or
// to the path given.
#include "engine/core/program_main.hpp"
#include "examples/example_command_line.hpp"
#include "engine/gm.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// Start-up builds a frozen cube buffer, a sprite and an inset surface once, and the frame loop
// then passes these handles to one drawing routine that changes nothing in them but the inset's
// pixels. Each frame goes through three targets in turn: application surface, inset, back buffer,
// where the first two are combined. Matrices, depth flags, colour and text alignment are global
// state, so each stage sets or restores what the next one relies on. The GPU must be started
// before any resource is made, and resources are released before it shuts down.
constexpr int width = 640;
constexpr int height = 400;

// Six faces of a unit cube, each shaded by how much it faces the light.
gm::VertexBuffer make_cube(gm::VertexFormat format) {
    struct Face {
        std::array<double, 3> normal, u, v;
        double colour;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, gm::c_red},    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, gm::c_aqua},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, gm::c_lime},   {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, gm::c_fuchsia},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, gm::c_orange}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, gm::c_yellow},
    };
    // The first camera position sees the +x, -y and +z faces, which are those with a positive dot
    // product here. Their shades come to 0.58, 0.685 and 0.811, while the faces turned away stay
    // at the 0.3 floor.
    const std::array<double, 3> light{0.4, -0.55, 0.73}; // towards the light, normalised
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, format);
    for (const Face& f : faces) {
        const double lambert = std::max(0.0, f.normal[0] * light[0] + f.normal[1] * light[1] + f.normal[2] * light[2]);
        const double shade = 0.3 + 0.7 * lambert;
        // Red sits in the low byte, then green, then blue. Flooring each channel before it is
        // multiplied keeps a fraction from spilling into the byte below: 255 * 0.58 = 147.9
        // becomes 147.
        const auto channel = [&](int shift) {
            return std::floor(((static_cast<long>(f.colour) >> shift) & 255) * shade);
        };
        const double colour = channel(0) + channel(8) * 256 + channel(16) * 65536;
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order) {
            double p[3];
            // The normal moves the face out to distance 1 and u and v span it from -1 to 1, so the
            // cube is 2 wide. In every row u cross v equals the normal, which gives all faces the
            // same winding seen from outside; keep that when editing the table.
            for (int k = 0; k < 3; ++k) p[k] = f.normal[k] + corners[i][0] * f.u[k] + corners[i][1] * f.v[k];
            gm::vertex_position_3d(vb, p[0], p[1], p[2]);
            gm::vertex_colour(vb, colour, 1.0);
        }
    }
    gm::vertex_end(vb);
    gm::vertex_freeze(vb);
    return vb;
}

// A 16x16 checker sprite with a border, built from pixels.
gm::Sprite make_sprite() {
    gm::detail::SpriteImage image;
    image.width = image.height = 16;
    // The origin is the middle of the image, so the scaled and rotated draws turn about their
    // centre.
    image.xoffset = image.yoffset = 8;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            // Integer division makes cells of 4 pixels: (1, 1) gives 0 + 0, even and dark, while
            // (4, 1) gives 1 + 0, odd and light.
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            const std::uint8_t c = border ? 255 : (dark ? 40 : 200);
            pixels.insert(pixels.end(), {c, std::uint8_t(border ? 220 : c), std::uint8_t(border ? 0 : 255), 255});
        }
    image.frames.push_back(std::move(pixels));
    return gm::detail::sprite_create(std::move(image));
}

void draw_frame(gm::VertexBuffer cube, gm::Sprite sprite, gm::Surface inset, double time) {
    // the 3D scene goes into the application surface
    gm::surface_set_target(gm::application_surface());
    gm::draw_clear(0x402010);
    gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(5, -4, 3.5, 0, 0, 0, 0, 0, 1));
    // The cast keeps the aspect at 1.6; integer division of 640 by 400 would give 1 and stretch
    // the picture.
    gm::matrix_set(gm::matrix_projection,
                   gm::matrix_build_projection_perspective_fov(-50, -double(width) / height, 0.1, 100));
    gm::gpu_set_ztestenable(true);
    gm::gpu_set_zwriteenable(true);
    gm::gpu_set_cullmode(gm::cull_noculling);
    gm::matrix_set(gm::matrix_world, gm::matrix_build(0, 0, 0, 0, 0, time * 40, 1, 1, 1));
    gm::vertex_submit(cube, gm::pr_trianglelist, gm::Texture{});
    // Without this reset the cube's turn would carry over into the 2D drawing that follows.
    gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
    gm::gpu_set_ztestenable(false);
    gm::gpu_set_zwriteenable(false);
    gm::surface_reset_target();

    // a surface with its own drawing, drawn into another surface
    gm::surface_set_target(inset);
    gm::draw_clear_alpha(gm::c_black, 0.6);
    gm::draw_set_colour(gm::c_white);
    gm::draw_rectangle_colour(8, 8, 120, 72, gm::c_red, gm::c_yellow, gm::c_blue, gm::c_lime, false);
    gm::draw_sprite_ext(sprite, 0, 100, 60, 2, 2, 30, gm::c_white, 1);
    gm::draw_text(12, 76, "a surface");
    gm::surface_reset_target();

    // then 2D over the back buffer, one unit a pixel
    static const gm::Camera screen = [] {
        const gm::Camera c = gm::camera_create();
        gm::camera_set_view_size(c, width, height);
        return c;
    }();
    gm::camera_apply(screen);
    gm::draw_clear(gm::c_black);
    // Has to follow the clear, which would wipe the cube scene, and precede the inset, sprites and
    // text, which it would otherwise cover.
    gm::application_surface_composite();
    // The inset is 134 wide, so starting at x = 490 it ends at 624, 16 short of the right edge.
    gm::draw_surface_ext(inset, width - 150, 16, 1, 1, 0, gm::c_white, 1);
    gm::draw_sprite(sprite, 0, 40, height - 40);
    gm::draw_sprite_ext(sprite, 0, 90, height - 40, 3, 3, 45, gm::c_white, 1);
    gm::draw_set_colour(gm::c_white);
    gm::draw_set_halign(gm::fa_left);
    gm::draw_text(16, 16, "qirno graphics layer");
    gm::draw_text_colour(16, 36, "OpenGL 4.5, row 0 on top", gm::c_yellow, gm::c_yellow, gm::c_orange, gm::c_orange, 1);
    gm::draw_set_halign(gm::fa_right);
    gm::draw_text(width - 16, height - 28, gm::gpu_is_headless() ? "headless" : "windowed");
    // The next frame's inset text is drawn before alignment is set again, so right alignment must
    // not be left behind.
    gm::draw_set_halign(gm::fa_left);
}

int run(int argc, char** argv) {
    int exit_code = 0;
    const std::optional<ExampleArguments> arguments = example_arguments(
        argc, argv, "example_sample_scene",
        "The graphics layer on its own: a cube, a sprite, a surface in a surface and text, in one frame.",
        "sample_scene.png", exit_code);
    if (!arguments)
        return exit_code;
    const std::string& path = arguments->png;
    try {
        gm::GpuConfig config;
        config.width = width;
        config.height = height;
        config.title = "qirno sample scene";
        gm::gpu_startup(config);
        // The order position, then colour must match the order in which make_cube writes each
        // vertex.
        gm::vertex_format_begin();
        gm::vertex_format_add_position_3d();
        gm::vertex_format_add_colour();
        const gm::VertexFormat format = gm::vertex_format_end();
        const gm::VertexBuffer cube = make_cube(format);
        const gm::Sprite sprite = make_sprite();
        const gm::Surface inset = gm::surface_create(134, 100);

        const int frames = gm::gpu_is_headless() ? 1 : 180;
        bool saved = false;
        for (int frame = 0; frame < frames; ++frame) {
            // Time comes from the frame number, not a clock, so frame 0 always shows the cube
            // unturned and the last of 180 frames has it at about 119 degrees.
            draw_frame(cube, sprite, inset, frame / 60.0);
            // Saved before presenting, while the finished picture is still in the back buffer.
            if (frame == 0)
                saved = gm::screen_save(path);
            gm::gpu_present();
        }
        if (saved)
            std::printf("wrote %s (%s)\n", path.c_str(), gm::gpu_is_headless() ? "headless" : "windowed");
        else
            std::fprintf(stderr, "example_sample_scene: could not write %s\n", path.c_str());
        gm::surface_free(inset);
        gm::sprite_delete(sprite);
        gm::vertex_delete_buffer(cube);
        gm::gpu_shutdown();
        return saved ? 0 : 1;
    } catch (const gm::Error& e) {
        std::fprintf(stderr, "example_sample_scene: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("example_sample_scene", [&] { return run(argc, argv); });
}
