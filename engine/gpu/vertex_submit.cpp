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

// Uploads the bytes when they changed, into a device buffer of the
// buffer's current layout.
detail::GpuBufferId sync(detail::Device& device, const detail::VertexBufferView& view) {
    detail::VertexBufferUpload& up = *view.upload;
    if (!up.buffer.is_none() && up.revision == view.revision)
        return up.buffer;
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

} // namespace

void vertex_submit(VertexBuffer vb, int primitive, Texture texture) {
    if (vb.is_none())
        return;
    detail::VertexBufferView view;
    if (!detail::vertex_buffer_view(vb, view))
        throw Error("vertex_submit: vertex buffer " + std::to_string(vb.id) + " does not exist");
    if (view.writing)
        throw Error("vertex_submit: vertex buffer " + std::to_string(vb.id) +
                    " is still being written (no vertex_end)");
    const detail::Primitive mode = device_primitive(primitive);
    // the recorder's flag read in place: this runs per draw
    if (detail::graphics_state().recorder.on) {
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
    if (!view.layout || view.count == 0)
        return;
    detail::Device& device = detail::gpu_device("vertex_submit");
    detail::flush_2d();
    if (!detail::prepare_draw(device, detail::texture_device_id(texture)))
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
