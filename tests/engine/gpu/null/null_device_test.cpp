// Drawing on the null device: no context, every device call recorded, so a
// test can check what reaches the GPU and in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/gm.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/null_device.hpp"
#include "engine/gpu/null/null_gpu_fixture.hpp"
#include "engine/gpu/recording_device.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/keys.hpp"

namespace gm::test {
namespace {

using detail::DeviceCall;
using detail::DeviceCallKind;

// Adds a sprite of known pixels to the fixture. The fixture's recorder keeps each device call with
// its object, target and values, which the tests read by position.
class NullDevice : public NullGpuTest {
protected:
    static Sprite red_sprite(int width, int height) {
        detail::SpriteImage image;
        image.width = width;
        image.height = height;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height) * 4, 0);
        // The pixels start as zeros; setting bytes 0 and 3 of each four, red and alpha, makes them
        // opaque red.
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = 255;
        image.frames.push_back(std::move(pixels));
        return detail::sprite_create(std::move(image));
    }
};

TEST_F(NullDevice, StartsWithoutAContext) {
    EXPECT_TRUE(gpu_is_started());
    EXPECT_TRUE(gpu_is_headless());
    EXPECT_EQ(window_get_width(), 32);
    EXPECT_EQ(window_get_height(), 16);
    // the pass-through program and the manifest's programs all build, and
    // the application surface is made at the window's size
    const auto programs = calls_of({DeviceCallKind::CreateProgram});
    // With an empty list the loop below would check nothing and pass.
    ASSERT_FALSE(programs.empty());
    for (const DeviceCall& p : programs) EXPECT_GE(p.object, 0);
    const auto targets = calls_of({DeviceCallKind::CreateTarget});
    // The values are read by index below, so the count is asserted and not merely expected.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].values[0], 32);
    EXPECT_EQ(targets[0].values[1], 16);
}

TEST_F(NullDevice, SpriteThenVertexBufferReachTheDeviceInOrder) {
    const Sprite sprite = red_sprite(4, 2);
    const Surface surface = surface_create(8, 8);
    vertex_format_begin();
    vertex_format_add_position_3d();
    vertex_format_add_colour();
    const VertexFormat format = vertex_format_end();
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, format);
    for (int i = 0; i < 3; ++i) {
        vertex_position_3d(vb, i, 0, 0);
        vertex_colour(vb, c_white, 1.0);
    }
    vertex_end(vb);
    // The buffer has been filled but not yet drawn, so it has no copy on the device. Its creation
    // and upload are among the calls counted from here.
    device_->clear_calls();

    // Setting a target records no call by itself: the clear names its target, and draws get theirs
    // through Bind.
    ASSERT_TRUE(surface_set_target(surface));
    draw_clear_alpha(c_blue, 0.0);
    draw_sprite(sprite, 0, 1, 1);
    vertex_submit(vb, pr_trianglelist, Texture{});
    surface_reset_target();

    std::vector<DeviceCallKind> kinds;
    for (const DeviceCall& c : device_->calls()) kinds.push_back(c.kind);
    // the sprite's texture and the 2D stream are made on first use; the
    // sprite's draw waits until the submit needs the device
    const std::vector<DeviceCallKind> expected{
        DeviceCallKind::Clear,        DeviceCallKind::CreateTexture, DeviceCallKind::UploadTexture,
        DeviceCallKind::ApplyState,   DeviceCallKind::Bind,          DeviceCallKind::CreateBuffer,
        DeviceCallKind::UpdateBuffer, DeviceCallKind::Draw,          DeviceCallKind::ApplyState,
        DeviceCallKind::Bind,         DeviceCallKind::CreateBuffer,  DeviceCallKind::UpdateBuffer,
        DeviceCallKind::Draw,
    };
    // Asserted, because the checks below pick calls by their place in this list.
    ASSERT_EQ(kinds, expected);
    const auto& calls = device_->calls();

    // the clear goes to the surface's target, blue with alpha 0, depth 1
    const DeviceCall& clear = calls[0];
    // The calls carry the device's own number for the target and not the surface's handle, so it
    // is taken from the first Bind.
    const auto surface_target = calls_of({DeviceCallKind::Bind})[0].target;
    EXPECT_EQ(clear.target, surface_target);
    // Red, green, blue and alpha from 0 to 1, then the depth.
    EXPECT_EQ(clear.values, (std::vector<double>{0, 0, 1, 0, 1}));

    // the sprite: a 4x2 texture with 3 mip levels, bound on stage 0, six
    // vertices of 24 bytes as triangles
    EXPECT_EQ(calls[1].values, (std::vector<double>{4, 2, 3}));
    const std::int64_t sprite_texture = calls[1].object;
    EXPECT_EQ(calls[2].object, sprite_texture);
    const DeviceCall& sprite_bind = calls[4];
    EXPECT_EQ(sprite_bind.values, (std::vector<double>{8, 8}));
    // There is one entry for each stage, used or not, and -1 stands for a stage without a texture
    // of its own.
    ASSERT_EQ(sprite_bind.textures.size(), std::size_t(gpu_texture_stages));
    EXPECT_EQ(sprite_bind.textures[0], sprite_texture);
    EXPECT_EQ(sprite_bind.textures[1], -1);
    EXPECT_EQ(calls[5].values[0], 24);
    // Offset, length in bytes and the way of writing: the sprite's six vertices take 6 * 24 = 144
    // bytes.
    EXPECT_EQ(calls[6].values, (std::vector<double>{0, 6 * 24, double(int(detail::BufferWrite::Stream))}));
    EXPECT_EQ(calls[7].object, calls[5].object);
    // The kind of primitive, the first vertex and the number of vertices; two triangles make the
    // rectangle.
    EXPECT_EQ(calls[7].values, (std::vector<double>{double(int(detail::Primitive::Triangles)), 0, 6}));

    // the vertex buffer: its own 16-byte buffer, white on stage 0, the same
    // program and target
    const DeviceCall& vb_bind = calls[9];
    EXPECT_EQ(vb_bind.object, sprite_bind.object);
    EXPECT_EQ(vb_bind.target, surface_target);
    EXPECT_EQ(vb_bind.textures[0], -1);
    // The format holds a position and a colour and no texture coordinate: 12 bytes of floats and 4
    // of colour.
    EXPECT_EQ(calls[10].values[0], 16);
    EXPECT_NE(calls[10].object, calls[5].object);
    EXPECT_EQ(calls[11].values, (std::vector<double>{0, 3 * 16, double(int(detail::BufferWrite::Stream))}));
    EXPECT_EQ(calls[12].object, calls[10].object);
    EXPECT_EQ(calls[12].values, (std::vector<double>{double(int(detail::Primitive::Triangles)), 0, 3}));

    // a second submit of unchanged bytes uploads nothing
    device_->clear_calls();
    vertex_submit(vb, pr_trianglelist, Texture{});
    // The first submit left a copy on the device, and the bytes have not changed since, so a bind
    // and a draw are enough.
    EXPECT_TRUE(calls_of({DeviceCallKind::UpdateBuffer, DeviceCallKind::CreateBuffer}).empty());
    EXPECT_EQ(calls_of({DeviceCallKind::Draw}).size(), 1u);

    vertex_delete_buffer(vb);
    sprite_delete(sprite);
    const auto destroyed = calls_of({DeviceCallKind::DestroyBuffer, DeviceCallKind::DestroyTexture});
    ASSERT_EQ(destroyed.size(), 2u);
    // The deletes reach the device in the order they were made, first the buffer and then the
    // texture.
    EXPECT_EQ(destroyed[0].object, calls[10].object);
    EXPECT_EQ(destroyed[1].object, sprite_texture);
    surface_free(surface);
}

// What a driver draws with the pass-through program is held against the null
// device's pixels by the parity test under null/gpu; here, what stays apart.
TEST_F(NullDevice, ReadBacksKeepClearsAndPassThroughDrawsOnly) {
    const Surface surface = surface_create(4, 2);
    surface_set_target(surface);
    draw_clear(c_white);
    const Sprite red = red_sprite(2, 2);
    // Drawn by the pass-through program over columns 0 and 1, so these pixels are filled.
    draw_sprite(red, 0, 0, 0);
    // a program of the game's own: the null device cannot run it
    const Shader shader = detail::shader_add_from_source(971, "own program", "vs", "fs");
    shader_set(shader);
    // Covers columns 2 and 3, but under the game's own program. Pixel (2, 1) below is therefore
    // still the white of the clear.
    draw_sprite(red, 0, 2, 0);
    shader_reset();
    surface_reset_target();
    // Alpha is the highest byte and red the lowest, so this value is opaque red.
    EXPECT_EQ(surface_getpixel_ext(surface, 0, 0), 0xFF0000FF);
    EXPECT_EQ(surface_getpixel_ext(surface, 2, 1), 0xFFFFFFFF);
    // outside the surface: nothing
    EXPECT_EQ(surface_getpixel_ext(surface, 4, 0), 0);
    sprite_delete(red);
    device_->clear_calls();
    // A surface that does not exist and a buffer handle that names nothing: both calls return
    // without an error and no draw reaches the device.
    draw_surface(Surface(12345), 0, 0);
    vertex_submit(VertexBuffer{}, pr_trianglelist, Texture{});
    EXPECT_TRUE(calls_of({DeviceCallKind::Draw}).empty());
    surface_free(surface);
}

TEST_F(NullDevice, CornersFarOutsideOrNotNumbersDrawNothingAndBreakNothing) {
    vertex_format_begin();
    vertex_format_add_position_3d();
    vertex_format_add_colour();
    const VertexFormat format = vertex_format_end();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row is one triangle of the list. The first two hold NaN, infinities or 1e300, which is
    // finite as a double but beyond a float. The third is finite and covers the surface, though
    // its coordinates run to 3e9, past a 32-bit int.
    const std::vector<std::array<double, 3>> corners{{nan, 0, 0},     {1e300, 0, 0},  {0, -1e300, 0},
                                                     {inf, inf, 0},   {-inf, 1, 0},   {2, nan, 0},
                                                     {-1e9, -1e9, 0}, {3e9, -1e9, 0}, {-1e9, 3e9, 0}};
    const Surface surface = surface_create(4, 4);
    surface_set_target(surface);
    draw_clear(c_white);
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, format);
    for (const auto& c : corners) {
        vertex_position_3d(vb, c[0], c[1], c[2]);
        vertex_colour(vb, c_red, 1);
    }
    vertex_end(vb);
    // The nine corners make three triangles as a list and seven each as a strip and a fan. The
    // large one occurs in the list and ends the strip, while each triangle of the fan shares the
    // NaN corner.
    vertex_submit(vb, pr_trianglelist, Texture{});
    vertex_submit(vb, pr_trianglestrip, Texture{});
    vertex_submit(vb, pr_trianglefan, Texture{});
    surface_reset_target();
    // the last triangle is a huge one over the whole surface; the others are
    // dropped
    EXPECT_EQ(surface_getpixel_ext(surface, 0, 0) & 0xFFFFFF, 0x0000FF);
    vertex_delete_buffer(vb);
    vertex_format_delete(format);
    surface_free(surface);
}

// Many small triangles a draw onto a small surface nobody reads: what waits
// to be filled stays within its bound of bytes, and the picture is the one
// filling after every draw gives.
TEST_F(NullDevice, WaitingDrawsAreBoundByTheBytesOfTheirCorners) {
    // The recorder wraps the device that does the work, and the number of waiting bytes can be
    // asked of that inner one alone.
    const auto* null = dynamic_cast<const detail::NullDevice*>(device_->inner());
    ASSERT_NE(null, nullptr);
    vertex_format_begin();
    vertex_format_add_position_3d();
    vertex_format_add_colour();
    const VertexFormat format = vertex_format_end();
    constexpr int picture_size = 64;
    constexpr int vertices = 6000;
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, format);
    std::uint32_t seed = 12345;
    // Gives whole numbers from 0 up to range - 1. The lowest 8 bits are dropped because they are
    // the least random ones, and the fixed seed makes a failure repeatable.
    const auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int k = 0; k < vertices; k += 3) {
        const double x = next(picture_size), y = next(picture_size);
        const double colour = make_colour_rgb(next(256), next(256), next(256));
        // A right triangle with legs of 3 pixels at a random place; those near the right or lower
        // edge reach past the surface.
        for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, std::pair{3.0, 0.0}, std::pair{0.0, 3.0}}) {
            vertex_position_3d(vb, x + dx, y + dy, 0);
            vertex_colour(vb, colour, 1);
        }
    }
    vertex_end(vb);

    const Surface waiting = surface_create(picture_size, picture_size);
    const Surface filled = surface_create(picture_size, picture_size);
    // Both surfaces start white and then get the same draws. They differ in when they are filled:
    // one is read after each draw, the other not before the end.
    for (const Surface surface : {waiting, filled}) {
        surface_set_target(surface);
        draw_clear(c_white);
        surface_reset_target();
    }
    const std::size_t per_draw = vertices * sizeof(detail::NullVertex);
    // The division rounds down and 1 is added, so together the draws carry more than twice the
    // bound. If nothing were filled on the way, the check on the largest amount would fail.
    const std::size_t draws = 2 * detail::null_waiting_bytes_max / per_draw + 1;
    std::size_t largest = 0;
    for (std::size_t d = 0; d < draws; ++d) {
        // Moves the triangles by 0 to 6 pixels from draw to draw. Later draws then cover earlier
        // ones differently, so filling them in the wrong order would change the picture.
        matrix_set(matrix_world, matrix_build(static_cast<double>(d % 7), 0, 0, 0, 0, 0, 1, 1, 1));
        surface_set_target(waiting);
        vertex_submit(vb, pr_trianglelist, Texture{});
        surface_reset_target();
        // Measured right after the submit, when the most is waiting, and before the other surface
        // is drawn on and read.
        largest = std::max(largest, null->waiting_bytes());
        surface_set_target(filled);
        vertex_submit(vb, pr_trianglelist, Texture{});
        surface_reset_target();
        surface_getpixel_ext(filled, 0, 0); // a read fills what waits
    }
    // The world matrix outlives the loop and would shift later draws.
    matrix_set(matrix_world, matrix_build_identity());
    // The bound may be passed by one draw, the one that crosses it.
    EXPECT_LE(largest, detail::null_waiting_bytes_max + per_draw);
    for (int y = 0; y < picture_size; ++y)
        for (int x = 0; x < picture_size; ++x)
            ASSERT_EQ(surface_getpixel_ext(waiting, x, y), surface_getpixel_ext(filled, x, y)) << x << "," << y;
    vertex_delete_buffer(vb);
    vertex_format_delete(format);
    surface_free(waiting);
    surface_free(filled);
}

TEST_F(NullDevice, ShutdownForgetsDeviceCopiesAndAFreshStateStartsOver) {
    vertex_format_begin();
    vertex_format_add_position_3d();
    const VertexFormat format = vertex_format_end();
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, format);
    vertex_position_3d(vb, 0, 0, 0);
    vertex_end(vb);
    // Puts a copy of the buffer on the first device, so the shutdown has something to forget.
    vertex_submit(vb, pr_pointlist, Texture{});

    // CPU-side objects stay over a shutdown and upload again under a new device
    gpu_shutdown();
    EXPECT_TRUE(vertex_buffer_exists(vb));
    EXPECT_EQ(vertex_get_number(vb), 1);
    GpuConfig config;
    config.device = GpuDeviceKind::null;
    gpu_startup(config);
    // This start does not go through the fixture, whose device_ was set earlier, so the new
    // recorder is looked up here.
    auto* device = dynamic_cast<detail::RecordingDevice*>(detail::gpu_device_if_started());
    ASSERT_NE(device, nullptr);
    device->clear_calls();
    vertex_submit(vb, pr_pointlist, Texture{});
    std::vector<DeviceCallKind> kinds;
    for (const DeviceCall& c : device->calls()) kinds.push_back(c.kind);
    // The bytes are the same as before the shutdown, yet the buffer is made and filled again. Had
    // the old copy still been believed in, the two buffer calls would be missing and the draw
    // would use a buffer that the new device does not know.
    EXPECT_EQ(kinds, (std::vector<DeviceCallKind>{DeviceCallKind::ApplyState, DeviceCallKind::Bind,
                                                  DeviceCallKind::CreateBuffer, DeviceCallKind::UpdateBuffer,
                                                  DeviceCallKind::Draw}));

    // an engine shutdown forgets every object and numbers them from the start
    // again, and takes the platform's input with it
    platform_inject_key(vk_left, true);
    // An injected key counts as held once the events have been pumped.
    platform_pump_events();
    // The key must be held before the shutdown, or finding it released afterwards would show
    // nothing.
    ASSERT_TRUE(platform_key_held(vk_left));
    engine_shutdown();
    EXPECT_FALSE(gpu_is_started());
    EXPECT_FALSE(platform_key_held(vk_left));
    EXPECT_FALSE(vertex_buffer_exists(vb));
    EXPECT_FALSE(vertex_format_exists(format));
    // Buffer ids start at 0 again, which a leftover buffer would prevent.
    EXPECT_EQ(vertex_create_buffer().id, 0);
}

// A matrix as a flat list of 16, with the move along x and y in elements 12 and 13 and the
// identity elsewhere.
std::vector<double> translation(double x, double y) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1}; }

TEST_F(NullDevice, SpritesOfOneTextureJoinIntoFewDraws) {
    const Sprite sprite = red_sprite(2, 2);
    device_->clear_calls();
    // The sprites lie 32 to a row, each turned by a different angle. Their corners are turned
    // before they join the batch, so the angle does not end it.
    for (int i = 0; i < 1000; ++i) draw_sprite_ext(sprite, 0, i % 32, i / 32, 1, 1, i, c_white, 1.0);
    // The batch is still waiting at this point; presenting sends it to the device.
    gpu_present();
    const auto draws = calls_of({DeviceCallKind::Draw});
    ASSERT_EQ(draws.size(), 1u);
    // A thousand sprites of six vertices each, all in one draw.
    EXPECT_EQ(draws[0].values[2], 6000);
    EXPECT_EQ(calls_of({DeviceCallKind::Bind}).size(), 1u);
    sprite_delete(sprite);
}

// Draws a sprite, does one thing, draws the sprite again and counts the draws that reach the
// device.
TEST_F(NullDevice, WhatChangesADrawEndsTheBatch) {
    const Sprite sprite = red_sprite(2, 2);
    const Sprite other = red_sprite(2, 2);
    const Surface surface = surface_create(4, 4);
    const Shader shader = detail::shader_add_from_source(970, "batch test", "vs", "fs");
    vertex_format_begin();
    vertex_format_add_position_3d();
    const VertexFormat format = vertex_format_end();
    const VertexBuffer vb = vertex_create_buffer();
    vertex_begin(vb, format);
    for (int i = 0; i < 3; ++i) vertex_position_3d(vb, i, 0, 0);
    vertex_end(vb);
    const struct {
        const char* label;
        std::function<void()> between;
        // One means both sprites joined a single batch. Two means the batch was ended between
        // them. Three means the step also added a draw of its own.
        std::size_t draws; // for two sprite draws with `between` between them
    } cases[] = {
        {"nothing", [] {}, 1},
        {"draw colour", [] { draw_set_colour(c_red); }, 1},
        {"world matrix", [] { matrix_set(matrix_world, translation(3, 0)); }, 2},
        {"shader", [&] { shader_set(shader); }, 2},
        {"blend state", [] { gpu_set_blendenable(false); }, 2},
        {"sampler state", [] { gpu_set_tex_filter(true); }, 2},
        {"texture stage", [&] { texture_set_stage(1, sprite_get_texture(other, 0)); }, 2},
        {"target", [&] { surface_set_target(surface); }, 2},
        {"clear", [] { draw_clear(c_black); }, 2},
        {"read-back", [&] { surface_getpixel(surface, 0, 0); }, 2},
        // an untextured rectangle binds white instead, so it is a draw of its own
        {"rectangle", [] { draw_rectangle(0, 0, 1, 1, false); }, 3},
        {"outline", [] { draw_rectangle(0, 0, 2, 2, true); }, 3},
        {"3D draw", [&] { vertex_submit(vb, pr_trianglelist, Texture{}); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases leave state, matrices, shader and textures changed, so all of these go back to
        // their defaults first; a leftover would change what the next case splits.
        detail::gpu_reset_state();
        detail::reset_current_matrices();
        shader_reset();
        for (int stage = 0; stage < gpu_texture_stages; ++stage) texture_set_stage(stage, Texture{});
        // Drawn and presented before the calls are cleared, so nothing waits from the case before
        // and the sprite's texture already exists.
        draw_sprite(sprite, 0, 0, 0);
        gpu_present();
        device_->clear_calls();
        draw_sprite(sprite, 0, 0, 0);
        c.between();
        draw_sprite(sprite, 0, 1, 1);
        // Takes off each target that the case has set, until none is left. The surface is freed
        // after the loop, and a current target would refuse that.
        while (surface_reset_target()) {
        }
        gpu_present();
        // Counted after the present, since the second sprite waits in its batch until then.
        EXPECT_EQ(calls_of({DeviceCallKind::Draw}).size(), c.draws);
    }
    shader_reset();
    vertex_delete_buffer(vb);
    surface_free(surface);
    sprite_delete(sprite);
    sprite_delete(other);
}

// Each case leaves a sprite waiting in the batch and then does something that depends on its
// pixels or frees what it uses. The order of the cases matters: the surface and the sprite are
// freed by the last two and not made again.
TEST_F(NullDevice, BatchedDrawsGoBeforeWhatReadsOrChangesTheirPixels) {
    const Sprite sprite = red_sprite(2, 2);
    const Surface surface = surface_create(4, 4);
    const struct {
        const char* label;
        std::function<void()> after;
        DeviceCallKind next; // the device call after the sprite's draw
    } cases[] = {
        {"read-back", [&] { surface_getpixel(surface, 0, 0); }, DeviceCallKind::ReadPixels},
        {"clear", [] { draw_clear(c_black); }, DeviceCallKind::Clear},
        {"freeing the target",
         [&] {
             // The surface has to stop being the target before it can be freed.
             surface_reset_target();
             surface_free(surface);
         },
         DeviceCallKind::DestroyTarget},
        {"freeing the sprite", [&] { sprite_delete(sprite); }, DeviceCallKind::DestroyTexture},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The last case runs after the surface is gone and draws on the target that is current
        // without it.
        if (surface_exists(surface))
            surface_set_target(surface);
        if (sprite_exists(sprite))
            draw_sprite(sprite, 0, 0, 0);
        else
            draw_rectangle(0, 0, 1, 1, false);
        // The sprite is still waiting here, so a Draw recorded from now on was caused by the step
        // under test.
        device_->clear_calls();
        c.after();
        const auto& calls = device_->calls();
        // Guards the index below: size() is unsigned, so with fewer than two calls size() - 2
        // would wrap round to a huge number.
        ASSERT_GE(calls.size(), 2u);
        // Looks at the last two calls alone, as binding and uploading come before them. The draw
        // must stand directly ahead of the call that reads, clears or destroys.
        EXPECT_EQ(calls[calls.size() - 2].kind, DeviceCallKind::Draw);
        EXPECT_EQ(calls.back().kind, c.next);
        // Takes off the target that the read-back and clear cases leave set, so the next case
        // starts without one.
        while (surface_reset_target()) {
        }
    }
}

} // namespace
} // namespace gm::test
