#include "engine/gpu/vertex_submit.hpp"

#include <unordered_map>

#include "engine/core/error.hpp"
#include "engine/gpu/backend/attribute_locations.hpp"
#include "engine/gpu/backend/draw_pipeline.hpp"
#include "engine/gpu/backend/draw_program.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/vertex_buffer_hooks.hpp"

namespace gm {
namespace {

// The GPU copy of a vertex buffer, made at its first submit.
struct GpuVertexBuffer {
    GLuint vbo = 0;
    GLuint vao = 0;
    std::uint64_t revision = ~0ull;
    std::size_t capacity = 0;
    std::int64_t format = -1; // the format the vertex array describes (ids are never reused)
};

std::unordered_map<std::int64_t, GpuVertexBuffer>& gpu_buffers() {
    static auto* instance = new std::unordered_map<std::int64_t, GpuVertexBuffer>;
    return *instance;
}

// The buffer submitted last, so that drawing one buffer again and again
// skips the look-up. Map elements stay put until erased, and every erase
// forgets it.
struct LastSubmitted {
    std::int64_t id = -1;
    GpuVertexBuffer* buffer = nullptr;
};

LastSubmitted& last_submitted() {
    static LastSubmitted instance;
    return instance;
}

GpuVertexBuffer& gpu_buffer(std::int64_t id) {
    LastSubmitted& last = last_submitted();
    if (last.id != id || !last.buffer) {
        last.buffer = &gpu_buffers()[id];
        last.id = id;
    }
    return *last.buffer;
}

void release(GpuVertexBuffer& b) {
    glDeleteVertexArrays(1, &b.vao);
    glDeleteBuffers(1, &b.vbo);
    b = GpuVertexBuffer{};
}

void on_vertex_buffer_deleted(VertexBuffer vb) {
    auto& buffers = gpu_buffers();
    const auto it = buffers.find(vb.id);
    if (it == buffers.end())
        return;
    if (detail::gpu_device_if_started())
        release(it->second);
    buffers.erase(it);
    last_submitted() = LastSubmitted{};
}

GLenum gl_primitive(int primitive) {
    switch (primitive) {
    case pr_pointlist: return GL_POINTS;
    case pr_linelist: return GL_LINES;
    case pr_linestrip: return GL_LINE_STRIP;
    case pr_trianglelist: return GL_TRIANGLES;
    case pr_trianglestrip: return GL_TRIANGLE_STRIP;
    case pr_trianglefan: return GL_TRIANGLE_FAN;
    default: throw Error("vertex_submit: unknown primitive type " + std::to_string(primitive));
    }
}

// Uploads the bytes when they changed and describes the layout once; every
// program binds the same input names to the same locations, so this one
// vertex array serves them all.
GpuVertexBuffer& sync(VertexBuffer vb, const detail::VertexBufferView& view) {
    static bool hooked = false;
    if (!hooked) {
        detail::set_vertex_buffer_release_hook(&on_vertex_buffer_deleted);
        hooked = true;
    }
    GpuVertexBuffer& b = gpu_buffer(vb.id);
    if (b.vao && b.revision == view.revision)
        return b;
    if (b.vao && b.format != view.format.id) {
        // begun again with another format: describe the new layout
        glDeleteVertexArrays(1, &b.vao);
        b.vao = 0;
    }
    if (!b.vbo)
        glCreateBuffers(1, &b.vbo);
    if (!b.vao) {
        b.format = view.format.id;
        glCreateVertexArrays(1, &b.vao);
        for (const VertexAttribute& a : view.layout->attributes) {
            const int location = detail::attribute_location(a);
            if (location < 0)
                continue;
            const auto loc = static_cast<GLuint>(location);
            glVertexArrayAttribFormat(b.vao, loc, a.components, a.is_byte ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                      a.normalized ? GL_TRUE : GL_FALSE, static_cast<GLuint>(a.offset));
            glVertexArrayAttribBinding(b.vao, loc, 0);
            glEnableVertexArrayAttrib(b.vao, loc);
        }
    }
    const auto size = static_cast<GLsizeiptr>(view.bytes.size());
    if (view.bytes.size() > b.capacity || view.frozen) {
        glNamedBufferData(b.vbo, size, view.bytes.data(), view.frozen ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW);
        b.capacity = view.bytes.size();
    } else {
        glNamedBufferSubData(b.vbo, 0, size, view.bytes.data());
    }
    glVertexArrayVertexBuffer(b.vao, 0, b.vbo, 0, static_cast<GLsizei>(view.layout->stride));
    b.revision = view.revision;
    return b;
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
    const GLenum mode = gl_primitive(primitive);
    if (gpu_recorder_is_on()) {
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
    detail::GpuDevice& device = detail::gpu_device("vertex_submit");
    if (!detail::prepare_draw(device, texture))
        return;
    GpuVertexBuffer& b = sync(vb, view);
    device.cache.bind_vertex_array(b.vao);
    glDrawArrays(mode, 0, static_cast<GLsizei>(view.count));
}

namespace detail {

void vertex_submit_shutdown() {
    for (auto& [id, b] : gpu_buffers())
        release(b);
    gpu_buffers().clear();
    last_submitted() = LastSubmitted{};
}

} // namespace detail

} // namespace gm
