#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/buffer.hpp"
#include "engine/core/handle.hpp"
#include "engine/gpu/vertex_format.hpp"

namespace gm {

namespace detail {

// std::allocator, except that an element made without a value is left
// unwritten, as a plain `new std::uint8_t[n]` leaves it: a block about to
// be filled whole (a file's vertices read straight into it) then costs no
// pass of zeroes first. Anything given a value gets it.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        if constexpr (sizeof...(Args) == 0)
            ::new (static_cast<void*>(at)) U;
        else
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// A vertex buffer's bytes; growing it without a value leaves the new bytes
// unwritten, so every caller that grows it writes them.
using VertexBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

} // namespace detail

// A CPU array of vertices of one format, uploaded to the GPU lazily at the
// first submit. The bytes stay on the CPU after vertex_freeze, so buffers can
// be copied and read back whether frozen or not.
using VertexBuffer = Handle<struct VertexBufferTag>;

// Primitive kinds for vertex_submit, numbered as the engine numbers them.
inline constexpr int pr_pointlist = 1;
inline constexpr int pr_linelist = 2;
inline constexpr int pr_linestrip = 3;
inline constexpr int pr_trianglelist = 4;
inline constexpr int pr_trianglestrip = 5;
inline constexpr int pr_trianglefan = 6;

VertexBuffer vertex_create_buffer();
// `size` is a capacity hint in bytes; the buffer grows past it as needed.
VertexBuffer vertex_create_buffer_ext(std::int64_t size);
// Discards the buffer's vertices and starts writing vertices of `format`.
void vertex_begin(VertexBuffer vb, VertexFormat format);
// Closes writing; a vertex left incomplete is a gm::Error.
void vertex_end(VertexBuffer vb);

// Writers append the next element of the current vertex. An element whose
// type does not match the writer, a write past a begin or into a frozen
// buffer is a gm::Error. Values are stored as 32-bit floats.
void vertex_position(VertexBuffer vb, double x, double y);
void vertex_position_3d(VertexBuffer vb, double x, double y, double z);
void vertex_normal(VertexBuffer vb, double x, double y, double z);
void vertex_texcoord(VertexBuffer vb, double u, double v);
// `colour` is red + green * 256 + blue * 65536; alpha 0..1 becomes the byte
// round(alpha * 255) clamped to 0..255. Stored as the bytes R, G, B, A.
void vertex_colour(VertexBuffer vb, double colour, double alpha);
void vertex_color(VertexBuffer vb, double colour, double alpha);
void vertex_float1(VertexBuffer vb, double x);
void vertex_float2(VertexBuffer vb, double x, double y);
void vertex_float3(VertexBuffer vb, double x, double y, double z);
void vertex_float4(VertexBuffer vb, double x, double y, double z, double w);
// Each value is truncated and clamped to 0..255.
void vertex_ubyte4(VertexBuffer vb, double x, double y, double z, double w);

// Makes the buffer read-only so that the GPU copy is static. Returns 0. Freezing
// a buffer being written is a gm::Error; freezing twice is harmless.
int vertex_freeze(VertexBuffer vb);
// Complete vertices written.
std::int64_t vertex_get_number(VertexBuffer vb);
// Bytes written: vertex_get_number * the format's stride.
std::int64_t vertex_get_buffer_size(VertexBuffer vb);
void vertex_delete_buffer(VertexBuffer vb);
// A vertex buffer deleted when it goes out of scope.
using UniqueVertexBuffer = UniqueHandle<VertexBuffer, vertex_delete_buffer>;
bool vertex_buffer_exists(VertexBuffer vb);

// A new, ended vertex buffer of `format` holding a copy of all of `buffer`'s
// bytes, which must be a whole number of vertices (else a gm::Error).
VertexBuffer vertex_create_buffer_from_buffer(Buffer buffer, VertexFormat format);
// As above, copying `vertex_count` vertices from byte `offset`; the run must
// lie inside the buffer (else a gm::Error).
VertexBuffer vertex_create_buffer_from_buffer_ext(Buffer buffer, VertexFormat format, std::int64_t offset,
                                                  std::int64_t vertex_count);
// A new byte buffer of `kind` and `alignment` holding exactly the vertices'
// bytes (vertex_get_buffer_size of them), frozen buffers included.
Buffer buffer_create_from_vertex_buffer(VertexBuffer vb, int kind, int alignment);

namespace detail {

struct VertexBufferRecord;

// The buffer's record, null when the buffer does not exist; the one last
// looked up is kept (GraphicsState::last_vertex_buffer), as a loop of draws
// submits one buffer again and again.
VertexBufferRecord* vertex_buffer_record(VertexBuffer vb);

// The buffer's bytes, borrowed: valid until the next write, begin or delete.
std::span<const std::uint8_t> vertex_buffer_bytes(VertexBuffer vb);
// The layout the buffer was last begun with (null before the first begin).
std::shared_ptr<const VertexFormatLayout> vertex_buffer_layout(VertexBuffer vb);
// The format handle the buffer was last begun with (none before the first begin).
VertexFormat vertex_buffer_format(VertexBuffer vb);
bool vertex_buffer_is_frozen(VertexBuffer vb);
// True while between vertex_begin and vertex_end.
bool vertex_buffer_is_writing(VertexBuffer vb);
// Bumped on every change of the bytes, so the GPU copy knows when to re-upload.
std::uint64_t vertex_buffer_revision(VertexBuffer vb);
// The ids of every vertex buffer that exists, in no promised order (tests
// that check a reader leaks none).
std::vector<std::int64_t> vertex_buffer_ids();
// Makes a buffer holding a copy of `bytes`, ended, of `format`. `bytes` must
// hold a whole number of vertices; otherwise a gm::Error.
VertexBuffer vertex_buffer_create_from_bytes(std::span<const std::uint8_t> bytes, VertexFormat format);
// As above, taking the bytes over instead of copying them (a model file's
// vertex block read straight into its vertex buffer's storage).
VertexBuffer vertex_buffer_create_from_bytes(VertexBytes&& bytes, VertexFormat format);

} // namespace detail

} // namespace gm
