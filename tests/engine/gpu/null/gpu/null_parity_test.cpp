// The null device against a driver: each scene, drawn with the engine's
// pass-through program onto a surface, reads back the same from both, so a
// game that reads its surfaces back plays the same without a GPU.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/gm.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "support/driver_pin.hpp"

namespace gm {
namespace {

using Pixels = std::vector<std::uint8_t>;

// One picture and how far the two devices may differ on it. The draw runs once under each device,
// between the clear and the read-back, so it has to take off the targets it sets and free the
// surfaces it makes.
struct Scene {
    const char* label;
    std::function<void()> draw;
    // the pixels, as a share, allowed to differ by more than `tolerance` in
    // a channel: a corner snapped to the other side of a pixel centre
    double stray_share = 0;
    // in a channel: 1 for the rounding of a blend, 0 where nothing is blended
    int tolerance = 1;
};

// The side of the square target. It holds 48 * 48 = 2304 pixels, so a stray share of 0.01 allows
// 23 of them.
constexpr int picture_size = 48;

// width x height pixels from a fixed seed; alpha from `alpha` (-1: random).
std::vector<std::uint8_t> noise(int width, int height, std::uint32_t seed, int alpha) {
    // The cast comes first, so the whole product is computed as std::size_t and not as int.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // A linear congruential step. Unsigned arithmetic wraps at 2^32, so one seed gives the
        // same bytes on each platform. The top byte is taken because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        out[i] = static_cast<std::uint8_t>(seed >> 24);
        // Bytes 3, 7, 11 and so on are the alphas. The generator has stepped for them as well, so
        // a fixed alpha leaves the colour bytes as they would be with a random one.
        if (i % 4 == 3 && alpha >= 0)
            out[i] = static_cast<std::uint8_t>(alpha);
    }
    return out;
}

// Makes a sprite of a single frame. The pixels must hold width * height * 4 bytes, row by row.
Sprite sprite_of(int width, int height, std::vector<std::uint8_t> pixels) {
    detail::SpriteImage image;
    image.width = width;
    image.height = height;
    image.frames = {std::move(pixels)};
    return detail::sprite_create(std::move(image));
}

// Built at the first call and kept in a static, so all submits share one format. It stays usable
// over the restarts of the graphics layer between draws; an engine shutdown would forget it and
// leave the static handle stale.
VertexFormat full_format() {
    static const VertexFormat format = [] {
        vertex_format_begin();
        vertex_format_add_position_3d();
        vertex_format_add_colour();
        vertex_format_add_texcoord();
        return vertex_format_end();
    }();
    return format;
}

// One vertex as the scenes write it. The texture coordinates default to 0 for the untextured
// scenes.
struct Corner {
    double x, y, z;
    double colour, alpha;
    double u = 0, v = 0;
};

// Fills a buffer for this one draw and deletes it afterwards, so nothing is left for the next
// device to upload.
void submit(const std::vector<Corner>& corners, int primitive, Texture texture = Texture{}) {
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, full_format());
    for (const Corner& c : corners) {
        // Position, colour, texture coordinate: the order must be that of full_format, which lays
        // out the bytes.
        vertex_position_3d(vb, c.x, c.y, c.z);
        vertex_colour(vb, c.colour, c.alpha);
        vertex_texcoord(vb, c.u, c.v);
    }
    vertex_end(vb);
    vertex_submit(vb, primitive, texture);
    vertex_delete_buffer(vb);
}

// The camera stands at (0, -6, 3), looks at the origin with z up and sees depths from 1 to 20. The
// aspect is 1 because the target is square. The origin lies about 6.7 away, well inside that
// range.
void look_in_perspective() {
    matrix_set(matrix_view, matrix_build_lookat(0, -6, 3, 0, 0, 0, 0, 0, 1));
    matrix_set(matrix_projection, matrix_build_projection_perspective_fov(60, 1, 1, 20));
}

// Draws the scene onto a cleared surface under `device` and reads it back.
Pixels draw_under(GpuDeviceKind device, const Scene& scene) {
    // The device is started and shut down for each draw, so nothing that the driver holds can
    // reach the null device's picture, or the other way round.
    GpuConfig config;
    config.width = 64;
    config.height = 64;
    config.title = "null parity";
    config.headless = true;
    config.device = device;
    gpu_startup(config);
    if (device == GpuDeviceKind::gl)
        qirno_test::pin_driver_libraries();
    // This state lives in the engine and not in the device, so it would outlast the restart. Both
    // devices must begin a scene from the same values.
    detail::gpu_reset_state();
    detail::reset_current_matrices();
    // The blend scene leaves its own draw colour and an alpha of 0.6 behind; without these two
    // lines the scenes after it would be tinted.
    draw_set_colour(c_white);
    draw_set_alpha(1.0);

    const Surface surface = surface_create(picture_size, picture_size);
    surface_set_target(surface);
    // An alpha of 0.5 is stored as 128. The comparison below counts a pixel as drawn when it
    // differs from 40, 90, 160, 128, so the two places must be changed together.
    draw_clear_alpha(make_colour_rgb(40, 90, 160), 0.5);
    scene.draw();
    surface_reset_target();
    detail::gpu_reset_state();

    // Four bytes a pixel, 9216 in all, with no padding between rows, so pixel (x, y) starts at
    // byte (y * 48 + x) * 4.
    const Buffer buffer = buffer_create(picture_size * picture_size * 4, buffer_fast, 1);
    buffer_get_surface(buffer, surface, 0);
    Pixels pixels(picture_size * picture_size * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(buffer_peek(buffer, static_cast<std::int64_t>(i), buffer_u8));
    buffer_delete(buffer);
    surface_free(surface);
    // The surface is freed while its device still runs. The returned pixels are a plain copy and
    // stay valid after the shutdown.
    gpu_shutdown();
    return pixels;
}

TEST(NullParity, ThePassThroughProgramDrawsAsADriverDraws) {
    // The driver's half needs somewhere to open a context, so without a display or the headless
    // setting there is nothing to compare with.
    if (std::getenv("QIRNO_HEADLESS") == nullptr && std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display and not headless";
    // The sprites are made before a device starts and are used under each one in turn, so each
    // device uploads its own copy. The scenes capture them by reference and must not outlive them.
    const Sprite heightmap = sprite_of(16, 16, noise(16, 16, 7, 255));
    const Sprite translucent = sprite_of(16, 16, noise(16, 16, 11, -1));
    const Sprite small = sprite_of(5, 4, noise(5, 4, 3, 255));

    // After the label and the draw come the stray share and the tolerance. The first scene gives 0
    // and 0, so each byte has to match; a scene with just 0.01 lets 23 pixels differ by more than
    // 1.
    const std::vector<Scene> scenes{
        {"an opaque sprite at one texel a pixel", [&] { draw_sprite(heightmap, 0, 3, 5); }, 0, 0},
        {"a translucent sprite blended over the clear colour", [&] { draw_sprite(translucent, 0, 20, 20); }},
        {"scaled, rotated, tinted and faded",
         [&] { draw_sprite_ext(heightmap, 0, 14, 6, 2.5, 1.75, 30, make_colour_rgb(255, 160, 60), 0.8); }, 0.01},
        {"linear filtering, repeating",
         [&] {
             gpu_set_tex_filter(true);
             gpu_set_tex_repeat(true);
             const Texture t = sprite_get_texture(small, 0);
             // The coordinates run from -0.5 to 1.5, so the picture wraps on all sides. The
             // corners form no exact rectangle, which keeps the texels from lining up with the
             // pixels.
             submit({{2, 2, 0, c_white, 1, -0.5, -0.5},
                     {46, 4, 0, c_white, 1, 1.5, -0.5},
                     {4, 44, 0, c_white, 1, -0.5, 1.5},
                     {44, 46, 0, c_white, 1, 1.5, 1.5}},
                    pr_trianglestrip, t);
         },
         0.01},
        {"clamped point sampling past the edge",
         [&] {
             const Texture t = sprite_get_texture(small, 0);
             // Coordinates from -1 to 2 put just the middle third of each axis on the texture;
             // beyond it the edge texels are repeated.
             submit({{0, 0, 0, c_white, 1, -1, -1}, {48, 0, 0, c_white, 1, 2, -1}, {0, 48, 0, c_white, 1, -1, 2}},
                    pr_trianglelist, t);
         },
         0.01},
        {"colours across a fan and a list",
         [&] {
             // The first corner is the centre that the fan's three triangles share: 0-1-2, 0-2-3
             // and 0-3-4. Nothing joins the last corner to the second, so the left side stays
             // open.
             submit({{24, 24, 0, c_white, 1},
                     {4, 4, 0, c_red, 1},
                     {44, 4, 0, c_lime, 0.5},
                     {44, 44, 0, c_blue, 1},
                     {4, 44, 0, c_yellow, 0.25}},
                    pr_trianglefan);
             draw_rectangle_colour(30, 30, 46, 40, c_red, c_blue, c_lime, c_white, false);
         },
         0.01},
        {"blend modes and a colour mask",
         [&] {
             draw_set_colour(make_colour_rgb(200, 100, 50));
             gpu_set_blendmode(bm_add);
             // Each mode gets a corner of the target to itself and is blended with the clear
             // colour alone, so an error in one does not spread to another.
             draw_rectangle(2, 2, 22, 22, false);
             gpu_set_blendmode(bm_max);
             draw_rectangle(26, 2, 46, 22, false);
             gpu_set_blendmode(bm_subtract);
             draw_rectangle(2, 26, 22, 46, false);
             // Colour becomes source * target + target * (1 - source alpha), while alpha is simply
             // replaced. With the alpha of 0.6 set below, red comes to about 200 * 40 / 255 + 40 *
             // 0.4 = 47, and alpha to 153.
             gpu_set_blendmode_ext_sepalpha(bm_dest_colour, bm_inv_src_alpha, bm_one, bm_zero);
             draw_set_alpha(0.6);
             draw_rectangle(26, 26, 46, 36, false);
             gpu_set_blendmode(bm_normal);
             gpu_set_blendenable(false);
             // Red and blue are written, green and alpha are not. With blending off, the rectangle
             // ends as 200, 90, 50 with alpha 128: two channels of the draw colour and two of the
             // clear.
             gpu_set_colourwriteenable(true, false, true, false);
             draw_rectangle(26, 38, 46, 46, false);
         },
         0.01},
        {"the alpha test",
         [&] {
             gpu_set_alphatestenable(true);
             gpu_set_alphatestref(128);
             // Three times 16 pixels fills the 48 of the target. The random alphas lie on both
             // sides of 128, so the test has texels to keep and texels to drop.
             draw_sprite_ext(translucent, 0, 0, 0, 3, 3, 0, c_white, 1);
         },
         0.01},
        {"depth, culling and perspective",
         [&] {
             look_in_perspective();
             gpu_set_ztestenable(true);
             gpu_set_zwriteenable(true);
             gpu_set_cullmode(cull_counterclockwise);
             // Red lies on the plane y = x / 3 and lime on y = -x / 3. They overlap to the right
             // of x = 0, where lime is nearer to the camera at y = -6, so lime has to win there.
             submit({{-3, -1, -2, c_red, 1},
                     {3, 1, 2, c_red, 1},
                     {3, 1, -2, c_red, 1},
                     {-3, 1, 2, c_lime, 1},
                     {3, -1, -2, c_lime, 1},
                     {3, -1, 2, c_lime, 1},
                     // wound the other way: culled
                     {-2, 0, 0, c_blue, 1},
                     {-2, 0, 2, c_blue, 1},
                     {0, 0, 2, c_blue, 1}},
                    pr_trianglelist);
         },
         0.01},
        {"fog over a receding floor",
         [&] {
             look_in_perspective();
             // Seen along the view, the floor starts at a depth of about 4.5 and runs on to 34.
             // Fog from 4 to 12 therefore goes from nearly none to full within the picture, and
             // the far plane at 20 cuts the rest.
             gpu_set_fog(true, c_red, 4, 12);
             submit({{-20, -3, -1, c_white, 1},
                     {20, -3, -1, c_white, 1},
                     {-20, 30, -1, c_white, 1},
                     {20, 30, -1, c_white, 1}},
                    pr_trianglestrip);
         },
         0.01},
        {"a surface drawn onto another",
         [&] {
             // Made inside the draw, because a surface belongs to the device that is running at
             // that moment.
             const Surface inner = surface_create(12, 10);
             surface_set_target(inner);
             draw_clear_alpha(c_black, 0);
             // The negative position leaves part of the sprite outside the surface, so the
             // clipping at its edges is compared as well.
             draw_sprite(translucent, 0, -2, -3);
             surface_reset_target();
             // The negative height mirrors the surface upwards from y = 40 to y = 10, so a device
             // that stored its rows upside down would be noticed.
             draw_surface_ext(inner, 4, 40, 3, -3, 0, c_white, 1);
             surface_free(inner);
         },
         0.01},
        {"a surface drawn, changed and drawn again",
         [&] {
             const Surface inner = surface_create(8, 8);
             surface_set_target(inner);
             draw_clear_alpha(c_black, 0);
             draw_sprite(heightmap, 0, -4, -4);
             surface_reset_target();
             // This copy must show the surface as it is now. A device that puts draws off has to
             // fill this one before the clear and the sprite below change what it reads.
             draw_surface(inner, 2, 2);
             surface_set_target(inner);
             draw_clear_alpha(c_red, 0.5);
             draw_sprite(small, 0, 1, 1);
             surface_reset_target();
             draw_surface(inner, 20, 20);
             surface_free(inner);
         }},
        {"two surfaces drawn onto each other in turn",
         [&] {
             const Surface a = surface_create(20, 20), b = surface_create(20, 20);
             surface_set_target(a);
             draw_clear_alpha(c_black, 0);
             draw_sprite(heightmap, 0, 0, 0);
             surface_reset_target();
             surface_set_target(b);
             draw_clear(c_red);
             surface_reset_target();
             // each turn reads what the turn before wrote
             for (int turn = 0; turn < 6; ++turn) {
                 // Even turns draw a onto b, moved 2 to the right; odd turns draw b onto a, moved
                 // 3 down. After six turns the picture that began at (0, 0) in a lies at (6, 9)
                 // there, so a turn left out or run out of order shows as a shift.
                 const bool onto_b = turn % 2 == 0;
                 surface_set_target(onto_b ? b : a);
                 draw_surface(onto_b ? a : b, onto_b ? 2 : 0, onto_b ? 0 : 3);
                 surface_reset_target();
             }
             draw_surface(a, 0, 0);
             draw_surface(b, 24, 24);
             surface_free(a);
             surface_free(b);
         }},
        {"an opaque copy over the whole target, then more on top",
         [&] {
             // Wholly covered by the copy further down, so nothing of it may be seen at the end.
             draw_sprite(translucent, 0, 0, 0);
             const Surface inner = surface_create(16, 16);
             surface_set_target(inner);
             draw_clear_alpha(c_black, 0);
             draw_sprite(translucent, 0, 0, 0);
             surface_reset_target();
             // With blending off the copy replaces colour and alpha alike; with it on, the sprite
             // underneath would show through the translucent texels.
             gpu_set_blendenable(false);
             draw_surface_stretched(inner, 0, 0, picture_size, picture_size);
             // Turned on again for the small sprite, which must lie over the copy and not be lost
             // with what the copy covers.
             gpu_set_blendenable(true);
             draw_sprite(small, 0, 30, 30);
             surface_free(inner);
         },
         0.01},
    };

    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.label);
        const Pixels driver = draw_under(GpuDeviceKind::gl, scene);
        const Pixels null = draw_under(GpuDeviceKind::null, scene);
        // Stray counts the pixels beyond the tolerance, worst keeps the greatest difference met,
        // and both go into the failure message.
        int stray = 0, worst = 0;
        std::string first;
        std::size_t touched = 0;
        for (std::size_t p = 0; p < driver.size(); p += 4) {
            int diff = 0;
            // The channel that differs most speaks for the pixel, so a pixel counts as stray once
            // at most.
            for (std::size_t k = 0; k < 4; ++k) diff = std::max(diff, std::abs(int(driver[p + k]) - int(null[p + k])));
            worst = std::max(worst, diff);
            // The increment runs just for a pixel beyond the tolerance, and its old value is 0 for
            // the first one alone, so the text is built once. The byte offset over 4 is the
            // pixel's number: offset 400 is pixel 100, at column 4 of row 2.
            if (diff > scene.tolerance && stray++ == 0)
                first = "pixel " + std::to_string(p / 4 % picture_size) + "," + std::to_string(p / 4 / picture_size) +
                        ": driver " + std::to_string(driver[p]) + " " + std::to_string(driver[p + 1]) + " " +
                        std::to_string(driver[p + 2]) + " " + std::to_string(driver[p + 3]) + ", null " +
                        std::to_string(null[p]) + " " + std::to_string(null[p + 1]) + " " +
                        std::to_string(null[p + 2]) + " " + std::to_string(null[p + 3]);
            // Counts the pixels that no longer hold the clear colour. More than 9216 / 4 / 20,
            // which is 115 after rounding up, or 5 percent of the picture, have to be drawn on.
            if (driver[p] != 40 || driver[p + 1] != 90 || driver[p + 2] != 160 || driver[p + 3] != 128)
                ++touched;
        }
        // a scene that draws nothing would pass on its own
        EXPECT_GT(touched, driver.size() / 4 / 20) << "the driver drew too little to compare";
        EXPECT_LE(stray, scene.stray_share * picture_size * picture_size)
            << stray << " pixels differ; worst " << worst << "; " << first;
    }
    sprite_delete(heightmap);
    sprite_delete(translucent);
    sprite_delete(small);
}

} // namespace
} // namespace gm
