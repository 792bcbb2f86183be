/*
 * Manages offscreen render targets and decides where draws land. Each surface is a record that
 * pairs a device target with a registered texture over its colour buffer, so the same picture can
 * be drawn into and sampled. Setting a target pushes an entry holding the caller's view and
 * projection and a copy of the target's id and size; resetting pops it and puts those matrices
 * back. With an empty stack, draws go to the base surface, and with no base to the window, as
 * current_render_target works out. Queued 2D draws are flushed before pixels are read or a target
 * is destroyed.
 */
#include "engine/gpu/surface.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/core/matrix.hpp"
#include "engine/core/value.hpp"
#include "engine/core/image_codec.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/graphics_startup.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/texture_store.hpp"

namespace gm {
namespace {

using detail::SurfaceRecord;
using detail::TargetEntry;

detail::SurfaceRegistry& registry() { return detail::graphics_state().surfaces; }

// Null when no such surface is registered. Functions that tolerate a missing surface start here
// and test the result; the others go through get with their own name.
SurfaceRecord* find(Surface surface) { return registry().surfaces.find(surface.id); }

SurfaceRecord& get(Surface surface, const char* caller) { return registry().surfaces.get(surface.id, caller); }

// Gives up the texture and the device target but leaves the record in the registry, so the caller
// must erase it afterwards. When no device is running, only the texture registration is left to
// drop.
void release(SurfaceRecord& record) {
    detail::texture_unregister(record.texture);
    if (detail::Device* device = detail::gpu_device_if_started()) {
        detail::flush_2d(); // draws into it or from it go first
        device->destroy_target(record.target);
    }
}

void erase(Surface surface) { registry().surfaces.erase(surface.id); }

// The flush puts queued draws into the target before it is read. The rectangle is not checked
// here: callers keep it inside the surface and supply width * height * 4 bytes at `out`.
void read_pixels(const SurfaceRecord& record, int x, int y, int width, int height, std::uint8_t* out) {
    detail::flush_2d();
    detail::gpu_device("read pixels").read_pixels(record.target, x, y, width, height, out);
}

// The 2D view of a target: (0, 0) at the top left, one unit a pixel, z = 0
// halfway into the depth range.
void set_2d_view(int width, int height) {
    const double cx = width / 2.0, cy = height / 2.0;
    // For a 1280 x 720 target the eye sits at (640, 360, -16000) and looks along +z. The near and
    // far planes at 1 and 32000 then keep z from -15999 to 16000 visible.
    matrix_set(matrix_view, matrix_build_lookat(cx, cy, -16000.0, cx, cy, 0.0, 0.0, 1.0, 0.0));
    matrix_set(matrix_projection, matrix_build_projection_ortho(width, height, 1.0, 32000.0));
}

std::vector<std::uint8_t> read_all(const SurfaceRecord& record) {
    // The cast comes first so that the whole product is computed as size_t and not as int. A 640 x
    // 480 surface takes 1228800 bytes.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(record.width) * record.height * 4);
    read_pixels(record, 0, 0, record.width, record.height, pixels.data());
    return pixels;
}

// A target the device cannot make is refused by name, before any GL call.
void check_size(const detail::Device& device, const char* caller, int width, int height) {
    const int largest = device.max_texture_size();
    if (width > largest || height > largest)
        throw Error(std::string(caller) + ": a surface of " + std::to_string(width) + "x" + std::to_string(height) +
                    " passes the device's largest texture size of " + std::to_string(largest));
}

} // namespace

Surface surface_create(int width, int height) {
    detail::Device& device = detail::gpu_device("surface_create");
    SurfaceRecord record;
    // The clamp runs before the size check, so 0 x -5 becomes a 1 x 1 surface, while a side that
    // is too large still throws.
    record.width = std::max(width, 1);
    record.height = std::max(height, 1);
    check_size(device, "surface_create", record.width, record.height);
    detail::GpuTextureId colour;
    // create_target also fills in `colour`, the texture that the surface is later sampled through.
    record.target = device.create_target(record.width, record.height, colour);
    try {
        record.texture = detail::texture_register_surface(colour, record.width, record.height);
        return Surface(registry().surfaces.add(record));
    } catch (...) {
        // nothing of a surface that was not made stays behind
        detail::texture_unregister(record.texture);
        device.destroy_target(record.target);
        throw;
    }
}

bool surface_exists(Surface surface) { return find(surface) != nullptr; }

// All refusals come before release, so a call that throws leaves the surface whole.
void surface_free(Surface surface) {
    SurfaceRecord* record = find(surface);
    if (!record)
        return;
    if (surface == registry().application)
        throw Error("surface_free: surface " + std::to_string(surface.id) +
                    " is the application surface, which the engine draws the game into");
    // the target draws go to when no surface is set is as current as one set
    if (surface == registry().base)
        throw Error("surface_free: surface " + std::to_string(surface.id) + " is the current draw target");
    // Every entry counts, not just the top one: a surface further down becomes the target again
    // once those above it are reset.
    for (const auto& entry : registry().stack)
        if (entry.surface == surface)
            throw Error("surface_free: surface " + std::to_string(surface.id) + " is a current draw target");
    release(*record);
    erase(surface);
}

void surface_resize(Surface surface, double width, double height) {
    SurfaceRecord& record = get(surface, "surface_resize");
    // NaN, an infinity or a size below one pixel is no size to make; it is
    // refused as a size past the largest is, not quietly made 1 x 1
    if (!(std::isfinite(width) && width >= 1.0 && std::isfinite(height) && height >= 1.0))
        throw Error("surface_resize: " + string(width) + "x" + string(height) + " is not a size for surface " +
                    std::to_string(surface.id) + ": each side must be a finite number of at least 1");
    // past the largest size, the truncated size still names the fault
    const auto to_size = [](double v) { return static_cast<int>(std::min(v, 2147483647.0)); };
    const int w = to_size(width), h = to_size(height);
    // The comparison uses the truncated sizes, so asking for 256.9 on a side of 256 counts as no
    // change and the content survives.
    if (w == record.width && h == record.height)
        return;
    detail::Device& device = detail::gpu_device("surface_resize");
    check_size(device, "surface_resize", w, h);
    // Queued draws may still use the old target or its texture, so they must run before it is
    // destroyed.
    detail::flush_2d();
    detail::GpuTextureId colour;
    // The new target is made before the old one goes. If making it throws, the record still
    // describes a working surface.
    const detail::GpuTargetId target = device.create_target(w, h, colour);
    device.destroy_target(record.target);
    record.target = target;
    record.width = w;
    record.height = h;
    // Stack entries carry their own copy of the target id and size, and current_render_target
    // reads that copy. Without this update, draws would go to the destroyed target. The same
    // surface can be on the stack more than once, so the loop does not stop at the first match.
    for (TargetEntry& entry : registry().stack)
        if (entry.surface == surface) {
            entry.target = target;
            entry.width = w;
            entry.height = h;
        }
    // The texture handle stays the same and only what it resolves to changes, so handles taken
    // before the resize keep working.
    detail::texture_update_surface(record.texture, colour, w, h);
}

int surface_get_width(Surface surface) { return get(surface, "surface_get_width").width; }
int surface_get_height(Surface surface) { return get(surface, "surface_get_height").height; }
// A missing surface gives the none texture here, without going through get as the two size queries
// do.
Texture surface_get_texture(Surface surface) {
    const SurfaceRecord* record = find(surface);
    return record ? record->texture : Texture{};
}

bool surface_set_target(Surface surface) {
    SurfaceRecord* record = find(surface);
    if (!record)
        return false;
    if (gpu_recorder_is_on()) {
        GpuCall call;
        call.kind = GpuCallKind::TargetSet;
        call.surface = surface.id;
        detail::gpu_record(std::move(call));
    }
    // The matrices must be saved before set_2d_view replaces them. Because each entry holds its
    // caller's pair, targets nest: setting A then B and resetting once brings back the view used
    // for A. The world matrix is neither saved nor changed.
    registry().stack.push_back({surface, matrix_get(matrix_view), matrix_get(matrix_projection), record->target,
                                record->width, record->height, false});
    set_2d_view(record->width, record->height);
    return true;
}

bool surface_reset_target() {
    auto& stack = registry().stack;
    if (stack.empty())
        return false;
    // The entry is taken out before the pop, because pop_back destroys the element and its
    // matrices are still needed.
    const TargetEntry entry = std::move(stack.back());
    stack.pop_back();
    matrix_set(matrix_view, entry.view);
    matrix_set(matrix_projection, entry.projection);
    if (gpu_recorder_is_on()) {
        GpuCall call;
        call.kind = GpuCallKind::TargetReset;
        // Read after the pop, so the recorded surface is the one draws return to, not the one
        // being left.
        call.surface = surface_get_target().id;
        detail::gpu_record(std::move(call));
    }
    return true;
}

Surface surface_get_target() {
    const auto& reg = registry();
    return reg.stack.empty() ? reg.base : reg.stack.back().surface;
}

std::int64_t surface_getpixel_ext(Surface surface, double x, double y) {
    const SurfaceRecord* record = find(surface);
    // NaN and infinities are turned away before the casts to int, which are undefined for them.
    if (!record || !std::isfinite(x) || !std::isfinite(y))
        return 0;
    // Truncation goes toward zero, so x = -0.5 becomes 0 and reads the first column, while -1 is
    // outside.
    const double tx = std::trunc(x), ty = std::trunc(y);
    if (tx < 0 || ty < 0 || tx >= record->width || ty >= record->height)
        return 0;
    std::uint8_t p[4] = {};
    read_pixels(*record, static_cast<int>(tx), static_cast<int>(ty), 1, 1, p);
    // Red is the lowest byte. The pixel 255, 128, 0, 255 gives 255 + 32768 + 0 + 4278190080 =
    // 4278223103; the bytes are widened to 64 bits first so that a high alpha does not turn the
    // result negative.
    return std::int64_t(p[0]) | (std::int64_t(p[1]) << 8) | (std::int64_t(p[2]) << 16) | (std::int64_t(p[3]) << 24);
}

std::int64_t surface_getpixel(Surface surface, double x, double y) {
    // The mask drops the alpha byte, so 4278223103 becomes 33023.
    return surface_getpixel_ext(surface, x, y) & 0xFFFFFF;
}

void buffer_get_surface(Buffer buffer, Surface surface, std::int64_t offset) {
    const SurfaceRecord& record = get(surface, "buffer_get_surface");
    const auto bytes = buffer_get_bytes(buffer);
    const auto needed = static_cast<std::int64_t>(record.width) * record.height * 4;
    // The room left is found by subtraction, so a huge offset cannot overflow a sum. A 16 x 16
    // surface needs 1024 bytes; in a 2048-byte buffer the offsets 0 to 1024 pass.
    if (offset < 0 || offset > static_cast<std::int64_t>(bytes.size()) ||
        needed > static_cast<std::int64_t>(bytes.size()) - offset)
        throw Error("buffer_get_surface: " + std::to_string(needed) + " bytes from offset " + std::to_string(offset) +
                    " do not fit in buffer " + std::to_string(buffer.id) + " of " + std::to_string(bytes.size()) +
                    " bytes");
    read_pixels(record, 0, 0, record.width, record.height, bytes.data() + static_cast<std::size_t>(offset));
}

bool surface_save(Surface surface, const std::string& path) {
    const SurfaceRecord* record = find(surface);
    if (!record)
        return false;
    const auto pixels = read_all(*record);
    return detail::image_write_png(path, record->width, record->height, pixels.data());
}

Sprite sprite_create_from_surface(Surface surface, int x, int y, int width, int height, bool removeback, bool smooth,
                                  int xorig, int yorig) {
    const SurfaceRecord& record = get(surface, "sprite_create_from_surface");
    // Subtracting from the surface size avoids overflow in x + width. On a side of 64, a width of
    // 16 allows x up to 48; a width above 64 makes the limit negative, which no accepted x can
    // meet.
    if (width < 1 || height < 1 || x < 0 || y < 0 || x > record.width - width || y > record.height - height)
        throw Error("sprite_create_from_surface: the rectangle " + std::to_string(width) + "x" +
                    std::to_string(height) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") is not inside surface " + std::to_string(surface.id) + " of " + std::to_string(record.width) +
                    "x" + std::to_string(record.height));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    read_pixels(record, x, y, width, height, pixels.data());
    // Works on the copy just read, so the surface keeps its background.
    if (removeback)
        detail::sprite_remove_background(pixels, width, height);
    detail::SpriteImage image;
    image.width = width;
    image.height = height;
    image.xoffset = xorig;
    image.yoffset = yorig;
    image.smooth = smooth;
    image.frames.push_back(std::move(pixels));
    return detail::sprite_create(std::move(image));
}

Surface application_surface() { return registry().application; }
void application_surface_enable(bool enable) { registry().application_enabled = enable; }
void application_surface_draw_enable(bool enable) { registry().application_draw_enabled = enable; }
bool application_surface_is_enabled() { return registry().application_enabled; }
bool application_surface_is_draw_enabled() { return registry().application_draw_enabled; }

void application_surface_composite() {
    auto& reg = registry();
    if (!reg.application_enabled || !reg.application_draw_enabled || !find(reg.application))
        return;
    const Surface saved_base = reg.base;
    // With no base and an empty stack, current_render_target answers the window, so the surface is
    // not drawn into itself.
    reg.base = Surface{};
    detail::gpu_device("application_surface_composite");
    const detail::Window& window = detail::graphics_state().window;
    const auto view = matrix_get(matrix_view);
    const auto projection = matrix_get(matrix_projection);
    const auto world = matrix_get(matrix_world);
    set_2d_view(window.width, window.height);
    // An identity world matrix makes the drawing coordinates plain window pixels, whatever
    // transform the caller had set.
    matrix_set(matrix_world, matrix_build_identity());
    // the picture is copied as it is, alpha included, not blended
    gpu_push_state();
    gpu_set_blendenable(false);
    gpu_set_ztestenable(false);
    gpu_set_cullmode(cull_noculling);
    draw_surface_stretched(reg.application, 0, 0, window.width, window.height);
    gpu_pop_state();
    matrix_set(matrix_view, view);
    matrix_set(matrix_projection, projection);
    matrix_set(matrix_world, world);
    reg.base = saved_base;
}

namespace detail {

// Makes none of surface_free's checks, so even a current target can go.
void surface_mark_lost(Surface surface) {
    SurfaceRecord* record = find(surface);
    if (!record)
        return;
    // Entries are flagged and not removed, so later resets still pair up with their sets and
    // restore the right matrices.
    for (TargetEntry& entry : registry().stack)
        if (entry.surface == surface)
            entry.lost = true;
    release(*record);
    erase(surface);
}

void surface_set_base_target(Surface surface) { registry().base = surface; }

// Only the top entry is consulted. If it is lost, draws go to the window, not to the entry below
// or to the base. The base is looked up by handle each time, so a resize of it needs no update
// here.
RenderTarget current_render_target() {
    const auto& reg = registry();
    if (!reg.stack.empty()) {
        const TargetEntry& entry = reg.stack.back();
        if (!entry.lost)
            return {entry.target, entry.width, entry.height};
    } else if (const SurfaceRecord* record = find(reg.base)) {
        return {record->target, record->width, record->height};
    }
    const Window& window = graphics_state().window;
    return {GpuTargetId{}, window.width, window.height};
}

void surfaces_startup() {
    const Window& window = graphics_state().window;
    registry().application = surface_create(window.width, window.height);
}

// Frees each surface without surface_free's checks, the application surface included, then clears
// the handles that would otherwise name erased records.
void surfaces_shutdown() {
    auto& reg = registry();
    for (const std::int64_t id : reg.surfaces.ids()) {
        release(*reg.surfaces.find(id));
        reg.surfaces.erase(id);
    }
    reg.stack.clear();
    reg.base = Surface{};
    reg.application = Surface{};
}

} // namespace detail

} // namespace gm
