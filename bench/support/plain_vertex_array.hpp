#pragma once

// The plain-GL side of a benchmark draws the engine's own vertex bytes
// through a vertex array of its own, so both sides read the same memory.

#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <epoxy/gl.h>

#include <initializer_list>

namespace bench {

// One vertex attribute of the plain vertex array.
struct PlainAttribute {
    GLuint location;
    GLint components;
    GLenum type;
    GLboolean normalized;
    GLuint offset;
};

// A vertex array and the GL buffer it reads.
struct PlainVertexArray {
    GLuint vao = 0;
    GLuint buffer = 0;
};

// A vertex array over a GL copy of the buffer's bytes, `stride` bytes a
// vertex, with the given attributes on binding 0.
inline PlainVertexArray plain_vertex_array(gm::VertexBuffer buffer, GLsizei stride,
                                           std::initializer_list<PlainAttribute> attributes) {
    const auto bytes = gm::detail::vertex_buffer_bytes(buffer);
    GLuint vbo = 0;
    glCreateBuffers(1, &vbo);
    glNamedBufferData(vbo, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
    GLuint vao = 0;
    glCreateVertexArrays(1, &vao);
    for (const PlainAttribute& a : attributes) {
        glVertexArrayAttribFormat(vao, a.location, a.components, a.type, a.normalized, a.offset);
        glVertexArrayAttribBinding(vao, a.location, 0);
        glEnableVertexArrayAttrib(vao, a.location);
    }
    glVertexArrayVertexBuffer(vao, 0, vbo, 0, stride);
    return {vao, vbo};
}

inline void delete_plain_vertex_array(PlainVertexArray& vertices) {
    glDeleteVertexArrays(1, &vertices.vao);
    glDeleteBuffers(1, &vertices.buffer);
}

} // namespace bench
