/*
 * Turns sprite, surface, line, point and rectangle calls into coloured, textured 2D vertices and
 * hands them to the device in batches. The public functions work out corners, colours and texture
 * coordinates; draw_with then logs the draw if the recorder is on and appends its vertices to one
 * open batch, closing the old batch first when the new draw cannot join it. flush_2d_batch writes
 * the batch into a stream buffer used as a ring and issues one device draw. Draw colour, alpha,
 * batch and stream buffer share one DrawState. The device receives the setup when a batch opens,
 * so pending vertices have to be flushed before another setup or a clear is sent.
 */
#include "engine/gpu/draw.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/gpu/backend/attribute_locations.hpp"
#include "engine/gpu/backend/colour_bits.hpp"
#include "engine/gpu/draw_2d.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/graphics_startup.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recorder.hpp"

namespace gm {
namespace {

detail::DrawState& draw_state() { return detail::graphics_state().draw; }

// Rounds to the nearest byte and clamps, so 0.5 gives 127.5 and then 128. The negated test sends
// NaN to 0 along with zero and negative values; casting any of those out of range to a byte would
// be undefined.
std::uint8_t alpha_byte(double alpha) {
    const double a = std::round(alpha * 255.0);
    return !(a > 0.0) ? 0 : (a >= 255.0 ? 255 : static_cast<std::uint8_t>(a));
}

// The four corners of a w x h quad whose local origin (ox, oy) lands on
// (x, y), scaled, then turned `rotation` degrees counter-clockwise on screen.
void quad_corners(double x, double y, double ox, double oy, double w, double h, double xscale, double yscale,
                  double rotation, double out[4][2]) {
    const double radians = rotation * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // The order is top left, top right, bottom right, bottom left before scaling, and draw_quad
    // matches colours and texture coordinates to it by index. The origin is subtracted before
    // scaling and turning, which keeps it fixed on (x, y) whatever the scale or angle.
    const double local[4][2] = {{-ox, -oy}, {w - ox, -oy}, {w - ox, h - oy}, {-ox, h - oy}};
    for (int i = 0; i < 4; ++i) {
        const double lx = local[i][0] * xscale, ly = local[i][1] * yscale;
        // Y grows downwards, so the minus sign on lx * s makes positive angles turn
        // counter-clockwise. At 90 degrees the local point (10, 0) lands at about (x, y - 10),
        // straight above the origin.
        out[i][0] = x + lx * c + ly * s;
        out[i][1] = y - lx * s + ly * c;
    }
}

// Splits the quad along the diagonal from corner 1 to corner 3 into the triangles 0-1-3 and 1-2-3.
// Separate triangles cost two repeated vertices, but unlike a strip or fan they can join the open
// batch, so a run of quads with the same setup becomes one device draw.
void draw_quad(const char* name, const double corners[4][2], const double colours[4], double alpha, double u0,
               double v0, double u1, double v1, Texture texture) {
    using detail::vertex_2d;
    const detail::Vertex2D v[6] = {
        vertex_2d(corners[0][0], corners[0][1], colours[0], alpha, u0, v0),
        vertex_2d(corners[1][0], corners[1][1], colours[1], alpha, u1, v0),
        vertex_2d(corners[3][0], corners[3][1], colours[3], alpha, u0, v1),
        vertex_2d(corners[1][0], corners[1][1], colours[1], alpha, u1, v0),
        vertex_2d(corners[2][0], corners[2][1], colours[2], alpha, u1, v1),
        vertex_2d(corners[3][0], corners[3][1], colours[3], alpha, u0, v1),
    };
    detail::draw_vertices(name, detail::Primitive::Triangles, v, 6, texture);
}

// Here w and h are the quad's size before scaling, while tex_w and tex_h only convert pixels to
// texture coordinates. With a 64 pixel wide texture, left 16 and part_w 32 give u from 0.25 to
// 0.75. The offsets are doubles, so these divisions do not truncate.
void draw_textured(const char* name, Texture texture, int tex_w, int tex_h, double x, double y, double ox, double oy,
                   double w, double h, double xscale, double yscale, double rotation, double colour, double alpha,
                   double left = 0, double top = 0, double part_w = -1, double part_h = -1) {
    double corners[4][2];
    quad_corners(x, y, ox, oy, w, h, xscale, yscale, rotation, corners);
    const double colours[4] = {colour, colour, colour, colour};
    // The default of -1 stands for the whole texture.
    if (part_w < 0) {
        part_w = tex_w;
        part_h = tex_h;
    }
    draw_quad(name, corners, colours, alpha, left / tex_w, top / tex_h, (left + part_w) / tex_w, (top + part_h) / tex_h,
              texture);
}

// Despite the name this sends two vertices of a line primitive. Each end has its own colour, both
// take the draw alpha, and the recorder sees "draw_line" whichever public function was called.
void line_quad(double x1, double y1, double x2, double y2, double c1, double c2) {
    // a one-pixel line through the pixel centres
    const detail::Vertex2D v[2] = {
        detail::vertex_2d(x1 + 0.5, y1 + 0.5, c1, draw_state().alpha),
        detail::vertex_2d(x2 + 0.5, y2 + 0.5, c2, draw_state().alpha),
    };
    detail::draw_vertices("draw_line", detail::Primitive::Lines, v, 2, Texture{});
}

} // namespace

void draw_clear_alpha(double colour, double alpha) {
    // The log keeps colour and alpha as passed, before they are rounded to bytes.
    if (gpu_recorder_is_on()) {
        GpuCall call;
        call.kind = GpuCallKind::Clear;
        call.values = {double(colour), alpha};
        detail::gpu_record(std::move(call));
    }
    detail::Device& device = detail::gpu_device("draw_clear");
    // Draws made earlier may still be waiting in the batch. Without this flush they would reach
    // the device after the clear and show up on top of it.
    detail::flush_2d();
    const std::uint32_t bits = detail::colour_bits(colour);
    // Red is the low byte: bits of 33023 (255 + 128 * 256) give red 1.0, green about 0.502 and
    // blue 0. Alpha passes through alpha_byte so that it is rounded and clamped exactly as a
    // vertex's alpha is.
    const std::array<float, 4> rgba{float(bits & 0xFF) / 255.0f, float((bits >> 8) & 0xFF) / 255.0f,
                                    float((bits >> 16) & 0xFF) / 255.0f, float(alpha_byte(alpha)) / 255.0f};
    device.clear(detail::current_render_target().target, rgba, 1.0f);
}

void draw_clear(double colour) { draw_clear_alpha(colour, 1.0); }

// No flush is needed here or for the alpha, because each batched vertex already carries its own
// colour bytes.
void draw_set_colour(double colour) { draw_state().colour = colour; }
void draw_set_color(double colour) { draw_set_colour(colour); }
double draw_get_colour() { return draw_state().colour; }
// Stored unclamped: an alpha of 2 reads back as 2 and becomes 255 only when a vertex is made.
void draw_set_alpha(double alpha) { draw_state().alpha = alpha; }
double draw_get_alpha() { return draw_state().alpha; }

void draw_sprite(Sprite sprite, int frame, double x, double y) {
    draw_sprite_ext(sprite, frame, x, y, 1, 1, 0, c_white, draw_state().alpha);
}

void draw_sprite_ext(Sprite sprite, int frame, double x, double y, double xscale, double yscale, double rotation,
                     double colour, double alpha) {
    const Texture texture = sprite_get_texture(sprite, frame);
    const int w = sprite_get_width(sprite), h = sprite_get_height(sprite);
    // The sprite's size is passed twice, as the texture size and as the quad size, so at scale 1
    // one sprite pixel covers one world unit.
    draw_textured("draw_sprite", texture, w, h, x, y, sprite_get_xoffset(sprite), sprite_get_yoffset(sprite), w, h,
                  xscale, yscale, rotation, colour, alpha);
}

void draw_sprite_stretched_ext(Sprite sprite, int frame, double x, double y, double width, double height, double colour,
                               double alpha) {
    const Texture texture = sprite_get_texture(sprite, frame);
    const int w = sprite_get_width(sprite), h = sprite_get_height(sprite);
    // The requested size becomes the quad itself with scale 1, while the texture coordinates still
    // span the whole frame.
    draw_textured("draw_sprite_stretched", texture, w, h, x, y, 0, 0, width, height, 1, 1, 0, colour, alpha);
}

void draw_sprite_stretched(Sprite sprite, int frame, double x, double y, double width, double height) {
    draw_sprite_stretched_ext(sprite, frame, x, y, width, height, c_white, draw_state().alpha);
}

void draw_sprite_part(Sprite sprite, int frame, double left, double top, double width, double height, double x,
                      double y) {
    const Texture texture = sprite_get_texture(sprite, frame);
    const int w = sprite_get_width(sprite), h = sprite_get_height(sprite);
    // The part's size sets both the quad and the texture range, so the part is not stretched: 16
    // pixels from left 32 of a 64 pixel wide frame use u 0.5 to 0.75.
    draw_textured("draw_sprite_part", texture, w, h, x, y, 0, 0, width, height, 1, 1, 0, c_white, draw_state().alpha,
                  left, top, width, height);
}

void draw_surface_ext(Surface surface, double x, double y, double xscale, double yscale, double rotation, double colour,
                      double alpha) {
    // Returning before draw_textured means that the recorder logs nothing for a missing surface
    // either.
    if (!surface_exists(surface))
        return;
    const int w = surface_get_width(surface), h = surface_get_height(surface);
    draw_textured("draw_surface", surface_get_texture(surface), w, h, x, y, 0, 0, w, h, xscale, yscale, rotation,
                  colour, alpha);
}

void draw_surface(Surface surface, double x, double y) {
    draw_surface_ext(surface, x, y, 1, 1, 0, c_white, draw_state().alpha);
}

void draw_surface_stretched(Surface surface, double x, double y, double width, double height) {
    if (!surface_exists(surface))
        return;
    const int w = surface_get_width(surface), h = surface_get_height(surface);
    draw_textured("draw_surface_stretched", surface_get_texture(surface), w, h, x, y, 0, 0, width, height, 1, 1, 0,
                  c_white, draw_state().alpha);
}

void draw_point_colour(double x, double y, double colour) {
    // at the pixel's centre, so that exactly that pixel is covered
    const detail::Vertex2D v = detail::vertex_2d(x + 0.5, y + 0.5, colour, draw_state().alpha);
    detail::draw_vertices("draw_point", detail::Primitive::Points, &v, 1, Texture{});
}
void draw_point_color(double x, double y, double colour) { draw_point_colour(x, y, colour); }

void draw_line(double x1, double y1, double x2, double y2) {
    line_quad(x1, y1, x2, y2, draw_state().colour, draw_state().colour);
}
void draw_line_colour(double x1, double y1, double x2, double y2, double c1, double c2) {
    line_quad(x1, y1, x2, y2, c1, c2);
}
void draw_line_color(double x1, double y1, double x2, double y2, double c1, double c2) {
    line_quad(x1, y1, x2, y2, c1, c2);
}

// The corners are sorted first, so c1 belongs to the top left of the resulting rectangle, even
// when (x1, y1) was another corner. An outline makes up to four draws, each logged separately,
// though they can share a batch.
void draw_rectangle_colour(double x1, double y1, double x2, double y2, double c1, double c2, double c3, double c4,
                           bool outline) {
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double top = std::min(y1, y2), bottom = std::max(y1, y2);
    const double alpha = draw_state().alpha;
    if (outline) {
        // four bands one pixel wide that do not overlap, so no corner is
        // missed or drawn twice (a line loop leaves a corner out on some
        // rasterisers and blends the closing corner twice)
        if (right - left <= 0 || bottom - top <= 0)
            return;
        const double top_band[4][2] = {{left, top}, {right, top}, {right, top + 1}, {left, top + 1}};
        const double top_colours[4] = {c1, c2, c2, c1};
        draw_quad("draw_rectangle", top_band, top_colours, alpha, 0, 0, 0, 0, Texture{});
        // At a height of 1 the bottom band would cover the same pixels as the top one and blend
        // them twice.
        if (bottom - top <= 1)
            return;
        const double bottom_band[4][2] = {{left, bottom - 1}, {right, bottom - 1}, {right, bottom}, {left, bottom}};
        const double bottom_colours[4] = {c4, c3, c3, c4};
        draw_quad("draw_rectangle", bottom_band, bottom_colours, alpha, 0, 0, 0, 0, Texture{});
        // At a height of 2 the top and bottom bands meet, leaving no rows for the sides. For a
        // height of 10 the sides run from top + 1 to bottom - 1, which is 8 rows.
        if (bottom - top <= 2)
            return;
        const double left_band[4][2] = {
            {left, top + 1}, {left + 1, top + 1}, {left + 1, bottom - 1}, {left, bottom - 1}};
        const double left_colours[4] = {c1, c1, c4, c4};
        draw_quad("draw_rectangle", left_band, left_colours, alpha, 0, 0, 0, 0, Texture{});
        // At a width of 1 the left band already covers the right edge.
        if (right - left <= 1)
            return;
        const double right_band[4][2] = {
            {right - 1, top + 1}, {right, top + 1}, {right, bottom - 1}, {right - 1, bottom - 1}};
        const double right_colours[4] = {c2, c2, c3, c3};
        draw_quad("draw_rectangle", right_band, right_colours, alpha, 0, 0, 0, 0, Texture{});
        return;
    }
    const double corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    const double colours[4] = {c1, c2, c3, c4};
    draw_quad("draw_rectangle", corners, colours, alpha, 0, 0, 0, 0, Texture{});
}

void draw_rectangle(double x1, double y1, double x2, double y2, bool outline) {
    const double c = draw_state().colour;
    draw_rectangle_colour(x1, y1, x2, y2, c, c, c, c, outline);
}

void draw_rectangle_color(double x1, double y1, double x2, double y2, double c1, double c2, double c3, double c4,
                          bool outline) {
    draw_rectangle_colour(x1, y1, x2, y2, c1, c2, c3, c4, outline);
}

namespace detail {

// Splits the colour with red in the low byte, so 16711935 becomes red 255, green 0, blue 255.
// Depth is fixed at 0, and texture coordinates are not clamped.
Vertex2D vertex_2d(double x, double y, double colour_real, double alpha, double u, double v) {
    const std::uint32_t colour = colour_bits(colour_real);
    return Vertex2D{float(x),
                    float(y),
                    0.0f,
                    std::uint8_t(colour & 0xFF),
                    std::uint8_t((colour >> 8) & 0xFF),
                    std::uint8_t((colour >> 16) & 0xFF),
                    alpha_byte(alpha),
                    float(u),
                    float(v)};
}

namespace {

// The offsets mirror Vertex2D: three position floats at 0, four colour bytes at 12 read as 0..1,
// two texture floats at 16. Changing that struct means changing this table too, or the device
// reads the wrong bytes.
const VertexLayoutDesc& layout_2d() {
    static const VertexLayoutDesc layout{
        {{0, 3, false, false, 0}, {colour_location, 4, true, true, 12}, {3, 2, false, false, 16}}, sizeof(Vertex2D)};
    return layout;
}

// The ring holds this many bytes; a batch larger than that grows it.
constexpr std::size_t stream_bytes = 512 * 1024;

// Lists of separate triangles, lines or points can simply be appended to each other. Appending one
// strip or fan to another would add shapes connecting the two.
bool joinable(Primitive primitive) {
    return primitive == Primitive::Triangles || primitive == Primitive::Lines || primitive == Primitive::Points;
}

// Both draw_vertices overloads end here; `use_handle` chooses whether the texture is looked up
// from `handle` or taken from `base`. Recording comes first, so a draw is logged even if no setup
// can be formed and nothing is drawn.
void draw_with(const char* name, Primitive primitive, const Vertex2D* vertices, int count, std::int64_t handle,
               GpuTextureId base, bool use_handle) {
    if (count <= 0)
        return;
    if (gpu_recorder_is_on()) {
        GpuCall call;
        call.kind = GpuCallKind::Submit;
        call.name = name;
        call.shader = current_shader_index();
        call.vertex_count = count;
        call.texture = handle;
        // what the 2D draw put where: x, y, red, green, blue, alpha (0 to 255) per vertex
        call.values.reserve(static_cast<std::size_t>(count) * 6);
        for (int i = 0; i < count; ++i) {
            const Vertex2D& v = vertices[i];
            call.values.insert(call.values.end(), {v.x, v.y, double(v.r), double(v.g), double(v.b), double(v.a)});
        }
        gpu_record(std::move(call));
    }
    Device& device = gpu_device(name);
    if (use_handle)
        base = texture_device_id(Texture(handle));
    DrawSetup setup;
    // Fails when there is no program to draw with; the open batch is then left as it was.
    if (!current_draw_setup(base, setup))
        return;
    Batch2D& batch = draw_state().batch;
    // The waiting vertices belong to the setup sent when their batch opened, so they must be drawn
    // before a different one replaces it. Sprites with textures A, A, B under otherwise equal
    // state give one batch for both A draws and a new one for B.
    if (batch.open && !(joinable(primitive) && primitive == batch.primitive && same_draw_setup(batch.setup, setup)))
        flush_2d();
    if (!batch.open) {
        send_draw_setup(device, setup);
        batch.open = true;
        batch.primitive = primitive;
        batch.setup = setup;
    }
    // The vertices are copied, so callers may pass arrays from their own stack.
    batch.vertices.insert(batch.vertices.end(), vertices, vertices + count);
    // Nothing can join a strip or fan, so it is drawn at once.
    if (!joinable(primitive))
        flush_2d();
}

} // namespace

void draw_vertices(const char* name, Primitive primitive, const Vertex2D* vertices, int count, Texture texture) {
    draw_with(name, primitive, vertices, count, texture.id, GpuTextureId{}, true);
}

// There is no Texture handle to report, so the log gets -1.
void draw_vertices(const char* name, Primitive primitive, const Vertex2D* vertices, int count, GpuTextureId texture) {
    draw_with(name, primitive, vertices, count, -1, texture, false);
}

void flush_2d_batch() {
    DrawState& s = draw_state();
    Batch2D& batch = s.batch;
    if (!batch.open)
        return;
    // Closed before the early return below as well, so that the next draw opens a fresh batch and
    // sends its setup again.
    batch.open = false;
    Device* device = gpu_device_if_started();
    // With no device running, the pending vertices are dropped.
    if (!device || batch.vertices.empty()) {
        batch.vertices.clear();
        return;
    }
    const std::size_t bytes = batch.vertices.size() * sizeof(Vertex2D);
    // The stream buffer is created at the first flush that has something to draw, and made larger
    // than the usual size if that batch needs it.
    if (s.stream.is_none()) {
        s.stream_capacity = std::max(stream_bytes, bytes);
        s.stream = device->create_buffer(layout_2d(), s.stream_capacity);
        s.stream_offset = 0;
    }
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(batch.vertices.data()), bytes);
    // With a capacity of 524288 and an offset of 523992, a batch of 576 bytes would end at 524568,
    // so it starts again at 0. A batch that exactly fills the remaining space still fits.
    if (s.stream_offset + bytes > s.stream_capacity) {
        // the ring is full: new storage, so that the GPU need not finish the draws in the old one first
        s.stream_capacity = std::max(s.stream_capacity, bytes);
        s.stream_offset = 0;
        device->update_buffer(s.stream, 0, data, BufferWrite::Orphan);
    } else {
        device->update_buffer(s.stream, s.stream_offset, data, BufferWrite::Stream);
    }
    // The division is exact, because the offset starts at 0 and grows only by whole vertices.
    device->draw(batch.primitive, s.stream, static_cast<std::int64_t>(s.stream_offset / sizeof(Vertex2D)),
                 static_cast<std::int64_t>(batch.vertices.size()));
    // Moving past the bytes just written keeps the next Stream write from overwriting vertices
    // that an issued draw may still be reading.
    s.stream_offset += bytes;
    batch.vertices.clear();
}

void draw_shutdown() {
    flush_2d();
    // the device frees the stream buffer
    DrawState& s = draw_state();
    // Forgetting the id along with the offset and capacity lets a later flush create a new buffer
    // instead of using a stale one.
    s.stream = GpuBufferId{};
    s.stream_offset = 0;
    s.stream_capacity = 0;
}

} // namespace detail

} // namespace gm
