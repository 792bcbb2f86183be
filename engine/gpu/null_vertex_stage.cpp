/*
 * Decodes a draw's vertices from raw bytes and assembles them into triangles ready to be filled,
 * all on the CPU. null_vertex_stage first refuses draws it can't take, before a byte is read. Then
 * fetch runs once per vertex: it reads the inputs the layout names, moves the position to clip
 * space and works out the fog factor. job_for copies the pipeline state into the job, and the
 * closing switch writes lists, strips and fans out as plain corner triples.
 */
#include "engine/gpu/null_vertex_stage.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/gpu/backend/attribute_locations.hpp"
#include "engine/gpu/backend/colour_bits.hpp"

namespace gm::detail {

namespace {

int location_of(const char* input) {
    for (const auto& [name, location] : attribute_bindings())
        if (name == input)
            return location;
    return -1;
}

// One input of a vertex as the program reads it; GL's (0, 0, 0, 1) where the
// layout lacks a component.
std::array<double, 4> read_input(const VertexInput& input, const std::uint8_t* vertex) {
    std::array<double, 4> out{0, 0, 0, 1};
    for (int k = 0; k < input.components && k < 4; ++k) {
        if (input.is_byte) {
            // A normalized byte maps 0..255 to 0..1, so 51 reads as 0.2; otherwise it stays 51.0.
            const std::uint8_t v = vertex[input.offset + static_cast<std::size_t>(k)];
            out[static_cast<std::size_t>(k)] = input.normalized ? v / 255.0 : double(v);
        } else {
            float v = 0;
            // Copied rather than read through a float pointer, as the input's offset need not be
            // aligned for a float.
            std::memcpy(&v, vertex + input.offset + static_cast<std::size_t>(k) * sizeof(float), sizeof(float));
            out[static_cast<std::size_t>(k)] = v;
        }
    }
    return out;
}

// `matrix` column-major, as the programs take gm_Matrices.
std::array<double, 4> transform(const float* matrix, const std::array<double, 4>& p) {
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[static_cast<std::size_t>(row)] += double(matrix[col * 4 + row]) * p[static_cast<std::size_t>(col)];
    return out;
}

NullVertex fetch(const VertexLayoutDesc& layout, const std::uint8_t* bytes, const NullPipeline& pipeline) {
    static const int position_location = location_of("in_Position");
    static const int colour_location = location_of("in_Colour");
    static const int texcoord_location = location_of("in_TextureCoord");
    std::array<double, 4> position{0, 0, 0, 1};
    NullVertex v;
    // Inputs at other locations are passed over, and a colour or texture coordinate the layout
    // lacks keeps NullVertex's initial value.
    for (const VertexInput& input : layout.inputs) {
        if (input.location == position_location)
            position = read_input(input, bytes);
        else if (input.location == colour_location)
            v.colour = read_input(input, bytes);
        else if (input.location == texcoord_location) {
            const auto uv = read_input(input, bytes);
            v.uv = {uv[0], uv[1]};
        }
    }
    // The 80 floats hold five 4x4 matrices: 64 starts the fifth, which gives clip space, and 48
    // the fourth, used for the eye depth below.
    v.clip = transform(&pipeline.matrices[64], position);
    const GpuState& state = pipeline.state;
    if (state.fog_enable) {
        const double eye_depth = transform(&pipeline.matrices[48], position)[2];
        // Fog from 100 to 300 gives 0.25 at depth 150. An end before the start also works, as the
        // signs cancel, and a zero range becomes a step at the start instead of a division by
        // zero.
        const double range = state.fog_end - state.fog_start;
        v.fog = range == 0.0 ? (eye_depth - state.fog_start > 0 ? 1.0 : 0.0)
                             : std::clamp((eye_depth - state.fog_start) / range, 0.0, 1.0);
    }
    return v;
}

NullDrawJob job_for(const NullPipeline& pipeline) {
    const GpuState& state = pipeline.state;
    NullDrawJob job;
    job.viewport_width = pipeline.viewport_width;
    job.viewport_height = pipeline.viewport_height;
    job.sampler = state.samplers[0];
    job.blend_enable = state.blend_enable;
    job.blend = {state.blend_src, state.blend_dest, state.blend_src_alpha, state.blend_dest_alpha};
    job.colour_write = state.colour_write;
    job.cull_mode = state.cull_mode;
    job.ztest_enable = state.ztest_enable;
    job.zwrite_enable = state.zwrite_enable;
    job.zfunc = state.zfunc;
    job.alphatest_enable = state.alphatest_enable;
    job.alphatest_ref = float(state.alphatest_ref / 255.0);
    job.fog_enable = state.fog_enable;
    const std::uint32_t bits = colour_bits(state.fog_colour);
    // The lowest byte becomes the first component: 0x0080FF gives about (1.0, 0.5, 0.0).
    job.fog_colour = {(bits & 0xFF) / 255.0, ((bits >> 8) & 0xFF) / 255.0, ((bits >> 16) & 0xFF) / 255.0};
    return job;
}

} // namespace

std::optional<NullDrawJob> null_vertex_stage(Primitive primitive, const VertexLayoutDesc& layout,
                                             std::span<const std::uint8_t> bytes, std::int64_t first,
                                             std::int64_t count, const NullPipeline& pipeline) {
    const bool triangles = primitive == Primitive::Triangles || primitive == Primitive::TriangleStrip ||
                           primitive == Primitive::TriangleFan;
    if (!triangles || first < 0 || count < 3)
        return std::nullopt;
    // How far into a vertex the inputs reach. Three floats at 0, four bytes at 12 and two floats
    // at 16 end at 12, 16 and 24, so 24 bytes are needed.
    std::size_t needed = 0;
    for (const VertexInput& input : layout.inputs)
        needed = std::max(needed, input.offset +
                                      static_cast<std::size_t>(input.components) * (input.is_byte ? 1 : sizeof(float)));
    // The last vertex has to supply its inputs but not a full stride. With stride 32, first 2,
    // count 3 and 24 needed bytes, the buffer must hold 4 * 32 + 24 = 152.
    if (layout.stride == 0 || static_cast<std::size_t>(first + count - 1) * layout.stride + needed > bytes.size())
        return std::nullopt;

    std::vector<NullVertex> vertices;
    vertices.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        vertices.push_back(fetch(layout, bytes.data() + static_cast<std::size_t>(first + i) * layout.stride, pipeline));
    const auto vertex = [&](std::int64_t i) -> const NullVertex& { return vertices[static_cast<std::size_t>(i)]; };

    NullDrawJob job = job_for(pipeline);
    // exactly the corners the draw keeps while it waits
    const auto triangle_count = primitive == Primitive::Triangles ? count / 3 : count - 2;
    job.corners.reserve(static_cast<std::size_t>(triangle_count) * 3);
    const auto add = [&](const NullVertex& p, const NullVertex& q, const NullVertex& r) {
        job.corners.push_back(p);
        job.corners.push_back(q);
        job.corners.push_back(r);
    };
    switch (primitive) {
    case Primitive::Triangles:
        for (std::int64_t i = 0; i + 2 < count; i += 3) add(vertex(i), vertex(i + 1), vertex(i + 2));
        break;
    // Vertices 0 to 3 give (0, 1, 2) and (2, 1, 3), which keeps the winding the same for culling.
    case Primitive::TriangleStrip:
        // every other triangle of a strip is wound back the other way
        for (std::int64_t i = 0; i + 2 < count; ++i)
            i % 2 == 0 ? add(vertex(i), vertex(i + 1), vertex(i + 2)) : add(vertex(i + 1), vertex(i), vertex(i + 2));
        break;
    // Just fans are left here, as points and lines were refused at the top: vertices 0 to 3 give
    // (0, 1, 2) and (0, 2, 3).
    default:
        for (std::int64_t i = 1; i + 1 < count; ++i) add(vertex(0), vertex(i), vertex(i + 1));
        break;
    }
    return job;
}

} // namespace gm::detail
