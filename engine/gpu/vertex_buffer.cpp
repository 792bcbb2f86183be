/*
 * Keeps vertex data as plain bytes on the CPU, one record per handle in a pool held by the
 * graphics state. Writing runs begin, then the element writers in the format's order, then end;
 * every writer goes through next_element, which checks the buffer's state and picks the spot, and
 * then fills the bytes it is given. Ready-made byte blocks skip that path and are taken in whole.
 * Readers count whole vertices only. The revision, raised by begin, by each element and by a block
 * taken in, tells the submit code when its uploaded copy is out of date.
 */
#include "engine/gpu/vertex_buffer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/gpu/backend/colour_bits.hpp"
#include "engine/gpu/graphics_state.hpp"

namespace gm {
namespace {

using VertexBufferData = detail::VertexBufferRecord;

detail::Pool<VertexBufferData>& registry() { return detail::graphics_state().vertex_buffers; }

// A hit on the kept id skips the pool altogether. A miss returns null and leaves the kept pair as
// it was. The pair holds a raw pointer, so whatever erases a record must clear it first.
VertexBufferData* find(VertexBuffer vb) {
    detail::GraphicsState& state = detail::graphics_state();
    if (vb.id == state.last_vertex_buffer_id)
        return state.last_vertex_buffer;
    VertexBufferData* data = state.vertex_buffers.find(vb.id);
    if (data) {
        state.last_vertex_buffer_id = vb.id;
        state.last_vertex_buffer = data;
    }
    return data;
}

// Goes to the pool each time and neither reads nor changes the pair that find keeps; `caller` is
// the name passed on for the pool to use.
VertexBufferData& get(VertexBuffer vb, const char* caller) { return registry().get(vb.id, caller); }

const char* type_name(int type) {
    switch (type) {
    case vertex_type_float1: return "float1";
    case vertex_type_float2: return "float2";
    case vertex_type_float3: return "float3";
    case vertex_type_float4: return "float4";
    case vertex_type_colour: return "colour";
    // Formats accept types 1 to 6 only, so what is left here is ubyte4.
    default: return "ubyte4";
    }
}

// Checks that the next element of the current vertex has `type` and returns
// where it goes: the bytes of a whole vertex are added at its first element.
std::uint8_t* next_element(VertexBuffer vb, int type, const char* caller) {
    auto& data = get(vb, caller);
    if (data.frozen)
        throw Error(std::string(caller) + ": vertex buffer " + std::to_string(vb.id) + " is frozen");
    if (!data.writing)
        throw Error(std::string(caller) + ": vertex buffer " + std::to_string(vb.id) +
                    " is not being written (no vertex_begin)");
    // A format cannot be ended without elements, so index 0 exists and the modulo below never
    // divides by zero. Only the type is compared, not the usage: vertex_position can fill a
    // texcoord slot, as both are float2.
    const auto& attribute = data.layout->attributes[data.next_attribute];
    if (attribute.type != type)
        throw Error(std::string(caller) + ": the format expects a " + type_name(attribute.type) +
                    " element here (element " + std::to_string(data.next_attribute) + "), not a " + type_name(type));
    // The explicit 0 matters: without a value the vector's allocator would leave the new vertex's
    // bytes unwritten. All checks are behind us here, so a refused element adds nothing.
    if (data.next_attribute == 0)
        data.bytes.resize(data.bytes.size() + data.layout->stride, 0);
    // Counts back from the end to the start of the current vertex, then forward to the element.
    // With a float3, colour, float2 format (stride 24), the third vertex's colour goes to 72 - 24
    // + 12 = byte 60. The pointer holds only until the bytes next grow.
    std::uint8_t* out = data.bytes.data() + (data.bytes.size() - data.layout->stride) + attribute.offset;
    // Wraps to 0 after the last element, which marks the vertex complete and makes the next write
    // start a new one.
    data.next_attribute = (data.next_attribute + 1) % data.layout->attributes.size();
    ++data.revision;
    return out;
}

// The list must hold as many values as `type` has floats, as it does in each writer below, because
// the copy runs on the list's length alone.
void write_floats(VertexBuffer vb, int type, const char* caller, std::initializer_list<double> values) {
    std::uint8_t* out = next_element(vb, type, caller);
    for (double v : values) {
        const float f = static_cast<float>(v);
        std::memcpy(out, &f, sizeof f);
        out += sizeof f;
    }
}

// Clamps before converting, since casting a double outside the byte's range is undefined. The
// fraction is cut off: 254.9 gives 254.
std::uint8_t to_byte(double v) {
    if (!(v > 0.0)) // also catches NaN
        return 0;
    return v >= 255.0 ? 255 : static_cast<std::uint8_t>(v);
}

} // namespace

VertexBuffer vertex_create_buffer() { return vertex_create_buffer_ext(0); }

VertexBuffer vertex_create_buffer_ext(std::int64_t size) {
    const VertexBuffer vb(registry().add(VertexBufferData{}));
    auto& data = *find(vb);
    // Reserving changes the capacity, not the size, so the buffer still counts no vertices. Zero
    // or a negative hint reserves nothing.
    if (size > 0)
        data.bytes.reserve(static_cast<std::size_t>(size));
    return vb;
}

void vertex_begin(VertexBuffer vb, VertexFormat format) {
    auto& data = get(vb, "vertex_begin");
    if (data.frozen)
        throw Error("vertex_begin: vertex buffer " + std::to_string(vb.id) + " is frozen");
    // Looked up before anything is changed, so a format that does not exist throws and leaves the
    // old vertices in place. The shared pointer keeps the layout alive if the format is deleted
    // later.
    data.layout = vertex_format_get_layout(format);
    data.format = format;
    // Clearing keeps the vector's capacity, so a buffer refilled every frame need not allocate
    // again. A begin during writing also lands here and starts over.
    data.bytes.clear();
    data.next_attribute = 0;
    data.writing = true;
    ++data.revision;
}

void vertex_end(VertexBuffer vb) {
    auto& data = get(vb, "vertex_end");
    if (!data.writing)
        throw Error("vertex_end: vertex buffer " + std::to_string(vb.id) + " is not being written");
    // Cleared before the check below, so the buffer counts as ended, with its whole vertices kept,
    // even when that check throws.
    data.writing = false;
    if (data.next_attribute != 0) {
        // drop the partial vertex so that the buffer stays well-formed
        const std::size_t written = data.next_attribute;
        data.bytes.resize(data.bytes.size() - data.layout->stride);
        data.next_attribute = 0;
        throw Error("vertex_end: the last vertex of vertex buffer " + std::to_string(vb.id) + " is incomplete (" +
                    std::to_string(written) + " of " + std::to_string(data.layout->attributes.size()) +
                    " elements written)");
    }
}

void vertex_position(VertexBuffer vb, double x, double y) {
    write_floats(vb, vertex_type_float2, "vertex_position", {x, y});
}
void vertex_position_3d(VertexBuffer vb, double x, double y, double z) {
    write_floats(vb, vertex_type_float3, "vertex_position_3d", {x, y, z});
}
void vertex_normal(VertexBuffer vb, double x, double y, double z) {
    write_floats(vb, vertex_type_float3, "vertex_normal", {x, y, z});
}
void vertex_texcoord(VertexBuffer vb, double u, double v) {
    write_floats(vb, vertex_type_float2, "vertex_texcoord", {u, v});
}
void vertex_float1(VertexBuffer vb, double x) { write_floats(vb, vertex_type_float1, "vertex_float1", {x}); }
void vertex_float2(VertexBuffer vb, double x, double y) {
    write_floats(vb, vertex_type_float2, "vertex_float2", {x, y});
}
void vertex_float3(VertexBuffer vb, double x, double y, double z) {
    write_floats(vb, vertex_type_float3, "vertex_float3", {x, y, z});
}
void vertex_float4(VertexBuffer vb, double x, double y, double z, double w) {
    write_floats(vb, vertex_type_float4, "vertex_float4", {x, y, z, w});
}

void vertex_colour(VertexBuffer vb, double colour_real, double alpha) {
    const std::uint32_t colour = detail::colour_bits(colour_real);
    std::uint8_t* out = next_element(vb, vertex_type_colour, "vertex_colour");
    // Red sits in the lowest byte: 33023 = 255 + 128 * 256 is stored as 255, 128, 0.
    out[0] = static_cast<std::uint8_t>(colour & 0xFF);
    out[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    out[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
    // Rounded first because to_byte truncates: alpha 0.5 gives 127.5, stored as 128 rather than
    // 127.
    out[3] = to_byte(std::round(alpha * 255.0));
}
void vertex_color(VertexBuffer vb, double colour, double alpha) { vertex_colour(vb, colour, alpha); }

void vertex_ubyte4(VertexBuffer vb, double x, double y, double z, double w) {
    std::uint8_t* out = next_element(vb, vertex_type_ubyte4, "vertex_ubyte4");
    out[0] = to_byte(x);
    out[1] = to_byte(y);
    out[2] = to_byte(z);
    out[3] = to_byte(w);
}

int vertex_freeze(VertexBuffer vb) {
    auto& data = get(vb, "vertex_freeze");
    if (data.writing)
        throw Error("vertex_freeze: vertex buffer " + std::to_string(vb.id) +
                    " is still being written (no vertex_end)");
    // Nothing here clears the flag again: from now on begin and the writers throw, while reading,
    // copying and deleting still work.
    data.frozen = true;
    return 0;
}

std::int64_t vertex_get_number(VertexBuffer vb) {
    const auto& data = get(vb, "vertex_get_number");
    if (!data.layout)
        return 0;
    // A started vertex already has all its bytes, so it must be taken off again. At stride 24, 72
    // bytes with one element of the third vertex written give 3 - 1 = 2.
    return static_cast<std::int64_t>(data.bytes.size() / data.layout->stride) - (data.next_attribute != 0 ? 1 : 0);
}

std::int64_t vertex_get_buffer_size(VertexBuffer vb) {
    const auto& data = get(vb, "vertex_get_buffer_size");
    if (!data.layout)
        return 0;
    return vertex_get_number(vb) * static_cast<std::int64_t>(data.layout->stride);
}

void vertex_delete_buffer(VertexBuffer vb) {
    VertexBufferData& data = get(vb, "vertex_delete_buffer");
    // A buffer that was never uploaded has no device copy to free, and without a running device
    // there is nothing to call.
    if (!data.upload.buffer.is_none())
        if (detail::Device* device = detail::gpu_device_if_started())
            device->destroy_buffer(data.upload.buffer);
    detail::GraphicsState& state = detail::graphics_state();
    // find answers from this pair without asking the pool, so keeping it would hand out a pointer
    // to the erased record.
    if (state.last_vertex_buffer_id == vb.id) {
        state.last_vertex_buffer_id = -1;
        state.last_vertex_buffer = nullptr;
    }
    registry().erase(vb.id);
}

bool vertex_buffer_exists(VertexBuffer vb) { return registry().contains(vb.id); }

VertexBuffer vertex_create_buffer_from_buffer(Buffer buffer, VertexFormat format) {
    return detail::vertex_buffer_create_from_bytes(buffer_get_bytes(buffer), format);
}

VertexBuffer vertex_create_buffer_from_buffer_ext(Buffer buffer, VertexFormat format, std::int64_t offset,
                                                  std::int64_t vertex_count) {
    const auto bytes = buffer_get_bytes(buffer);
    const auto stride = static_cast<std::int64_t>(vertex_format_get_layout(format)->stride);
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Divides the room left instead of multiplying the count, which could overflow. With 100
    // bytes, offset 4 and stride 24, 96 / 24 = 4 vertices fit and 5 throw. The offset need not be
    // a multiple of the stride.
    if (offset < 0 || vertex_count < 0 || offset > size || vertex_count > (size - offset) / stride)
        throw Error("vertex_create_buffer_from_buffer_ext: " + std::to_string(vertex_count) + " vertices of " +
                    std::to_string(stride) + " bytes from offset " + std::to_string(offset) +
                    " do not fit in a buffer of " + std::to_string(size) + " bytes");
    return detail::vertex_buffer_create_from_bytes(
        bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(vertex_count * stride)), format);
}

Buffer buffer_create_from_vertex_buffer(VertexBuffer vb, int kind, int alignment) {
    const auto bytes = detail::vertex_buffer_bytes(vb);
    const Buffer buffer = buffer_create(static_cast<std::int64_t>(bytes.size()), kind, alignment);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(buffer_get_bytes(buffer).data(), bytes.data(), bytes.size());
    return buffer;
}

namespace detail {

VertexBufferRecord* vertex_buffer_record(VertexBuffer vb) { return find(vb); }

std::span<const std::uint8_t> vertex_buffer_bytes(VertexBuffer vb) {
    const auto& data = get(vb, "vertex buffer read");
    // Leaves out a vertex still being written; before the first begin there is no stride to count
    // with, so the span is empty.
    const std::size_t whole = data.layout ? static_cast<std::size_t>(vertex_get_buffer_size(vb)) : 0;
    return {data.bytes.data(), whole};
}

std::shared_ptr<const VertexFormatLayout> vertex_buffer_layout(VertexBuffer vb) {
    return get(vb, "vertex buffer read").layout;
}

VertexFormat vertex_buffer_format(VertexBuffer vb) { return get(vb, "vertex buffer read").format; }

bool vertex_buffer_is_frozen(VertexBuffer vb) { return get(vb, "vertex buffer read").frozen; }

bool vertex_buffer_is_writing(VertexBuffer vb) { return get(vb, "vertex buffer read").writing; }

std::uint64_t vertex_buffer_revision(VertexBuffer vb) { return get(vb, "vertex buffer read").revision; }

std::vector<std::int64_t> vertex_buffer_ids() { return registry().ids(); }

VertexBuffer vertex_buffer_create_from_bytes(std::span<const std::uint8_t> bytes, VertexFormat format) {
    // The copy is a temporary VertexBytes, which selects the overload that takes the bytes over.
    return vertex_buffer_create_from_bytes(VertexBytes(bytes.begin(), bytes.end()), format);
}

VertexBuffer vertex_buffer_create_from_bytes(VertexBytes&& bytes, VertexFormat format) {
    auto layout = vertex_format_get_layout(format);
    // Checked before the buffer is created, so a refused block leaves no stray buffer behind. Zero
    // bytes pass and give an empty buffer that has a layout.
    if (bytes.size() % layout->stride != 0)
        throw Error("vertex_create_buffer_from_buffer: " + std::to_string(bytes.size()) +
                    " bytes are not a whole number of " + std::to_string(layout->stride) + "-byte vertices");
    const VertexBuffer vb = vertex_create_buffer();
    auto& data = get(vb, "vertex_create_buffer_from_buffer");
    data.bytes = std::move(bytes);
    data.layout = std::move(layout);
    data.format = format;
    ++data.revision;
    return vb;
}

} // namespace detail

} // namespace gm
