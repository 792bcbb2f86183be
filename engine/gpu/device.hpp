#pragma once

// The only way from the graphics layer to the GPU. The GL device
// (engine/gpu/backend/) implements it on OpenGL, the null device
// (null_device.hpp) with no context at all; the recording device logs every
// call on its way to either. The ids are the device's own: a stale one names
// nothing, never a newer object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/gpu/gpu_state.hpp"

namespace gm::detail {

using GpuBufferId = Handle<struct GpuBufferTag>;
using GpuTextureId = Handle<struct GpuTextureTag>;
// None is the back buffer.
using GpuTargetId = Handle<struct GpuTargetTag>;
using GpuProgramId = Handle<struct GpuProgramTag>;

enum class Primitive { Points, Lines, LineStrip, Triangles, TriangleStrip, TriangleFan };

// One input of a vertex layout: `components` floats, or bytes when
// `is_byte` (read as 0..1 when `normalized`), at `offset` in each vertex.
struct VertexInput {
    int location = 0;
    int components = 0;
    bool is_byte = false;
    bool normalized = false;
    std::size_t offset = 0;
};

struct VertexLayoutDesc {
    std::vector<VertexInput> inputs;
    std::size_t stride = 0;
};

// How a buffer's bytes are written: `Stream` keeps the storage and writes
// into it, growing it when the bytes do not fit; `Orphan` first gives the
// buffer new storage of the same size (draws already made keep reading the
// old), so that a ring of draws never waits on the GPU; `Static` gives the
// buffer exactly these bytes for good (a frozen vertex buffer).
enum class BufferWrite { Stream, Orphan, Static };

// The current matrices and their products, in the order the programs take
// them: view, projection, world, world-view, world-view-projection.
// `version` changes with every change, so a program that has them skips the
// upload.
struct MatrixFeed {
    std::array<float, 80> matrices{};
    std::uint64_t version = 0; // 0 before the first draw
    // current_matrices_revision() when `matrices` was last compared with them
    std::uint64_t source_revision = 0;
};

// Everything a draw reads besides its vertices. The texture stages are
// rebuilt by the caller only when one of them changed, and `textures_key`
// changes with them, so a device can skip rebinding on an equal key.
struct DrawBindings {
    GpuTargetId target;
    int width = 0; // of the target, for the viewport
    int height = 0;
    GpuProgramId program;
    const MatrixFeed* matrices = nullptr;
    const std::array<GpuTextureId, gpu_texture_stages>* textures = nullptr; // none: opaque white
    std::uint64_t textures_key = 0;
};

class Device {
public:
    virtual ~Device() = default;

    // A vertex buffer of one layout with `capacity` bytes of storage
    // (contents undefined until written).
    virtual GpuBufferId create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) = 0;
    // Writes `bytes` from byte `offset`.
    virtual void update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                               BufferWrite how) = 0;
    virtual void destroy_buffer(GpuBufferId buffer) = 0;

    // An RGBA8 texture with `levels` mip levels; upload_texture fills level
    // 0 from `rgba` (row 0 on top, 4 bytes a pixel) and makes the others.
    virtual GpuTextureId create_texture(int width, int height, int levels) = 0;
    virtual void upload_texture(GpuTextureId texture, const std::uint8_t* rgba) = 0;
    virtual void destroy_texture(GpuTextureId texture) = 0;

    // A colour texture with a depth-stencil buffer; the colour texture is
    // the target's, freed with it.
    virtual GpuTargetId create_target(int width, int height, GpuTextureId& colour) = 0;
    // The largest width or height a texture or a target may have.
    virtual int max_texture_size() const = 0;
    virtual void destroy_target(GpuTargetId target) = 0;
    virtual void resize_back_buffer(int width, int height) = 0;

    // None when the sources do not build; `log` then says why.
    virtual GpuProgramId create_program(const std::string& vertex_source, const std::string& fragment_source,
                                        std::string& log) = 0;
    virtual void destroy_program(GpuProgramId program) = 0;
    // -1 when absent; "name[k]" names element k of an array and those after it.
    virtual int find_uniform(GpuProgramId program, const std::string& name) = 0;
    // The texture stage of a sampler, -1 when absent.
    virtual int sampler_stage(GpuProgramId program, const std::string& name) = 0;
    // Maps `values` onto the uniform's declared type and uploads them: as
    // many whole elements as they fill when `as_array`, else one element
    // padded with zeros. `sent` (when given) receives the values as sent and
    // `name` the uniform's name; both are left empty when nothing was sent.
    virtual void set_uniform(GpuProgramId program, int location, std::span<const double> values, bool as_array,
                             std::vector<double>* sent, std::string* name) = 0;
    // set_uniform of one element, nothing reported back: the per-draw
    // uniform set, which a device may take by a shorter way.
    virtual void set_uniform_element(GpuProgramId program, int location, const double* values, std::size_t count) {
        set_uniform(program, location, std::span<const double>(values, count), false, nullptr, nullptr);
    }

    // The fixed-function settings and the sampler state of every stage for
    // the following draws; the revisions change whenever either may have.
    virtual void apply_state(const GpuState& state, std::uint64_t revision, std::uint64_t sampler_revision) = 0;
    virtual void bind(const DrawBindings& bindings) = 0;
    // Draws `count` vertices of `buffer` from vertex `first`.
    virtual void draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) = 0;
    // Colour (0..1 a channel) and depth, whatever the write masks.
    virtual void clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) = 0;
    // Pixels of the target, top row first, RGBA8, into `out`, which holds
    // width * height * 4 bytes.
    virtual void read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) = 0;
    // Copies the back buffer into the window, flipped so that row 0 is on top.
    virtual void present() = 0;
};

} // namespace gm::detail
