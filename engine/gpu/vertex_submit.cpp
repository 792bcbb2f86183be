#include "engine/gpu/vertex_submit.hpp"

#include "engine/core/error.hpp"
#include "engine/gpu/backend/attribute_locations.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/graphics_startup.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/recorder.hpp"

namespace gm {
namespace {

detail::Primitive device_primitive(int primitive) {
    switch (primitive) {
    case pr_pointlist: return detail::Primitive::Points;
    case pr_linelist: return detail::Primitive::Lines;
    case pr_linestrip: return detail::Primitive::LineStrip;
    case pr_trianglelist: return detail::Primitive::Triangles;
    case pr_trianglestrip: return detail::Primitive::TriangleStrip;
    case pr_trianglefan: return detail::Primitive::TriangleFan;
    default: throw Error("vertex_submit: unknown primitive type " + std::to_string(primitive));
    }
}

// Everything a draw needs from a buffer, read in one look-up. The bytes and
// the layout are borrowed: valid until the next write, begin or delete.
struct VertexBufferView {
    std::span<const std::uint8_t> bytes; // whole vertices only
    const VertexFormatLayout* layout = nullptr;
    VertexFormat format;
    bool frozen = false;
    bool writing = false;
    std::uint64_t revision = 0;
    std::int64_t count = 0;
    detail::VertexBufferUpload* upload = nullptr; // the device's copy, kept by the buffer
};

// False when the buffer does not exist. Read here, in place: this runs per draw.
bool buffer_view(VertexBuffer vb, VertexBufferView& out) {
    detail::GraphicsState& state = detail::graphics_state();
    detail::VertexBufferRecord* found =
        vb.id == state.last_vertex_buffer_id ? state.last_vertex_buffer : detail::vertex_buffer_record(vb);
    if (!found)
        return false;
    detail::VertexBufferRecord& data = *found;
    out.upload = &data.upload;
    out.layout = data.layout.get();
    out.format = data.format;
    out.frozen = data.frozen;
    out.writing = data.writing;
    out.revision = data.revision;
    out.count = 0;
    if (data.layout) {
        // every change of the bytes or the layout bumps the revision: the
        // division is made once per change, not per draw
        if (data.counted_revision != data.revision) {
            const std::size_t stride = data.layout->stride;
            data.counted = static_cast<std::int64_t>(data.bytes.size() / stride) - (data.next_attribute != 0 ? 1 : 0);
            data.counted_revision = data.revision;
        }
        out.count = data.counted;
    }
    out.bytes = {data.bytes.data(), out.layout ? static_cast<std::size_t>(out.count) * out.layout->stride : 0};
    return true;
}

// Every program binds the same input names to the same locations, so one
// device buffer per vertex buffer serves them all.
detail::VertexLayoutDesc device_layout(const VertexFormatLayout& layout) {
    detail::VertexLayoutDesc out;
    out.stride = layout.stride;
    for (const VertexAttribute& a : layout.attributes) {
        const int location = detail::attribute_location(a);
        if (location >= 0)
            out.inputs.push_back({location, a.components, a.is_byte, a.normalized, a.offset});
    }
    return out;
}

// Uploads the bytes, into a device buffer of the buffer's current layout.
// Out of line, as is the recording below: a draw of unchanged bytes with the
// recorder off, the usual one, then needs no room for their locals.
[[gnu::noinline]] detail::GpuBufferId upload(detail::Device& device, const VertexBufferView& view) {
    detail::VertexBufferUpload& up = *view.upload;
    if (!up.buffer.is_none() && up.format != view.format.id) {
        // begun again with another format: a buffer of the new layout
        device.destroy_buffer(up.buffer);
        up.buffer = detail::GpuBufferId{};
    }
    if (up.buffer.is_none()) {
        up.buffer = device.create_buffer(device_layout(*view.layout), 0);
        up.format = view.format.id;
    }
    device.update_buffer(up.buffer, 0, view.bytes,
                         view.frozen ? detail::BufferWrite::Static : detail::BufferWrite::Stream);
    up.revision = view.revision;
    return up.buffer;
}

// Uploads the bytes when they changed.
detail::GpuBufferId sync(detail::Device& device, const VertexBufferView& view) {
    const detail::VertexBufferUpload& up = *view.upload;
    if (!up.buffer.is_none() && up.revision == view.revision)
        return up.buffer;
    return upload(device, view);
}

[[gnu::noinline]] void record_submit(const VertexBufferView& view, int primitive, Texture texture) {
    GpuCall call;
    call.kind = GpuCallKind::Submit;
    call.name = "vertex_submit";
    call.shader = detail::current_shader_index();
    call.format = view.format.id;
    call.primitive = primitive;
    call.vertex_count = view.count;
    call.texture = texture.id;
    detail::gpu_record(std::move(call));
}

} // namespace

void vertex_submit(VertexBuffer vb, int primitive, Texture texture) {
    if (vb.is_none())
        return;
    VertexBufferView view;
    if (!buffer_view(vb, view))
        throw Error("vertex_submit: vertex buffer " + std::to_string(vb.id) + " does not exist");
    if (view.writing)
        throw Error("vertex_submit: vertex buffer " + std::to_string(vb.id) +
                    " is still being written (no vertex_end)");
    const detail::Primitive mode = device_primitive(primitive);
    // the recorder's flag read in place: this runs per draw
    if (detail::graphics_state().recorder.on)
        record_submit(view, primitive, texture);
    if (!view.layout || view.count == 0)
        return;
    detail::Device& device = detail::gpu_device("vertex_submit");
    detail::flush_2d();
    // no texture, the usual case, without the call
    const detail::GpuTextureId base = texture.is_none() ? detail::GpuTextureId{} : detail::texture_device_id(texture);
    if (!detail::prepare_draw(device, base))
        return;
    const detail::GpuBufferId buffer = sync(device, view);
    device.draw(mode, buffer, 0, view.count);
}

namespace detail {

void vertex_submit_shutdown() {
    // the device frees the buffers; a later context uploads them again
    graphics_state().vertex_buffers.for_each(
        [](std::int64_t, VertexBufferRecord& record) { record.upload = VertexBufferUpload{}; });
}

} // namespace detail

} // namespace gm
