/*
 * Keeps buffers, textures and targets in memory by id and turns draws into queued triangles.
 * apply_state and bind store what the next draw will use; draw then checks the request, transforms
 * the vertices at once and appends a job to the current version of the target's image. Uploads,
 * clears and resizes put a new image in the slot instead of altering the old one, so jobs that
 * hold the old one still read the right pixels. read_pixels flushes the image before copying from
 * it.
 */
#include "engine/gpu/null_raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gpu/backend/attribute_locations.hpp"
#include "engine/gpu/backend/colour_bits.hpp"
#include "engine/gpu/default_program.hpp"

namespace gm::detail {

namespace {

int location_of(const char* input) {
    for (const auto& [name, location] : attribute_bindings())
        if (name == input)
            return location;
    // Stands for an input that has no binding.
    return -1;
}

// One input of a vertex as the program reads it; GL's (0, 0, 0, 1) where the
// layout lacks a component.
std::array<double, 4> read_input(const VertexInput& input, const std::uint8_t* vertex) {
    // Components the layout does not supply keep these values, so a three-component position gets
    // w = 1 and can be translated.
    std::array<double, 4> out{0, 0, 0, 1};
    for (int k = 0; k < input.components && k < 4; ++k) {
        if (input.is_byte) {
            const std::uint8_t v = vertex[input.offset + static_cast<std::size_t>(k)];
            // A byte of 255 reads as 1.0 when normalized and as 255.0 when not.
            out[static_cast<std::size_t>(k)] = input.normalized ? v / 255.0 : double(v);
        } else {
            float v = 0;
            // Copied bytewise because an input may start at an address not aligned for a float.
            std::memcpy(&v, vertex + input.offset + static_cast<std::size_t>(k) * sizeof(float), sizeof(float));
            out[static_cast<std::size_t>(k)] = v;
        }
    }
    return out;
}

// `matrix` column-major, as the programs take gm_Matrices.
std::array<double, 4> transform(const float* matrix, const std::array<double, 4>& p) {
    // Column-major puts the translation in elements 12 to 14: row 0, column 3 reads matrix[12].
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            out[static_cast<std::size_t>(row)] += double(matrix[col * 4 + row]) * p[static_cast<std::size_t>(col)];
    return out;
}

// A frame's draws onto a target nobody reads wait at most this many before
// they are filled anyway, so that a target never cleared does not grow.
constexpr std::size_t max_waiting_draws = 4096;

} // namespace

// An empty image rather than a null pointer, so slot_of_target always has a back buffer to give.
// draw ignores it while it has no pixels.
NullRaster::NullRaster() : back_(std::make_shared<NullPixels>(0, 0)) {}
NullRaster::~NullRaster() = default;

void NullRaster::create_buffer(GpuBufferId buffer, const VertexLayoutDesc& layout, std::size_t capacity) {
    // An id already in use is taken over: its layout and bytes are both replaced.
    Buffer& b = buffers_[buffer.id];
    b.layout = layout;
    b.bytes.assign(capacity, 0);
}

void NullRaster::update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                               BufferWrite how) {
    const auto found = buffers_.find(buffer.id);
    if (found == buffers_.end())
        return;
    std::vector<std::uint8_t>& store = found->second.bytes;
    // A static write replaces the whole contents and sets the size; offset plays no part.
    if (how == BufferWrite::Static) {
        store.assign(bytes.begin(), bytes.end());
        return;
    }
    // Other writes grow the store when they run past its end: 32 bytes at offset 48 of a 64-byte
    // store make it 80. Bytes outside the written range are kept.
    if (offset + bytes.size() > store.size())
        store.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), store.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Waiting draws are unaffected, since they hold transformed corners and no reference to the
// buffer.
void NullRaster::destroy_buffer(GpuBufferId buffer) { buffers_.erase(buffer.id); }

void NullRaster::create_texture(GpuTextureId texture, int width, int height) {
    // The image starts with no storage and a fill of zeros, so it reads as transparent black until
    // uploaded or drawn to.
    textures_[texture.id] = std::make_shared<NullPixels>(width, height);
}

// rgba must hold width * height * 4 bytes for the size the texture was created with. An unknown
// texture or a null pointer leaves things as they were.
void NullRaster::upload_texture(GpuTextureId texture, const std::uint8_t* rgba) {
    std::shared_ptr<NullPixels>* slot = slot_of_texture(texture);
    if (!slot || !rgba)
        return;
    // A new version, because waiting draws may hold the old one. It also drops any draws still
    // queued on the old image.
    auto fresh = std::make_shared<NullPixels>((*slot)->width, (*slot)->height);
    fresh->rgba.assign(rgba, rgba + fresh->pixels() * 4);
    *slot = std::move(fresh);
}

// Waiting draws that sampled the texture keep their version of it, as a
// driver keeps a texture its queued draws read.
void NullRaster::destroy_texture(GpuTextureId texture) { textures_.erase(texture.id); }

// The colour image lives among the textures, so drawing to the target and sampling its texture
// reach the same slot.
void NullRaster::create_target(GpuTargetId target, GpuTextureId colour, int width, int height) {
    textures_[colour.id] = std::make_shared<NullPixels>(width, height);
    target_colours_[target.id] = colour.id;
}

void NullRaster::destroy_target(GpuTargetId target) {
    const auto found = target_colours_.find(target.id);
    if (found == target_colours_.end())
        return;
    // The colour texture goes with its target. It is erased first, as found->second is gone once
    // the target's entry is.
    textures_.erase(found->second);
    target_colours_.erase(found);
}

// The former picture is not carried over; the new image starts as zeros.
void NullRaster::resize_back_buffer(int width, int height) { back_ = std::make_shared<NullPixels>(width, height); }

void NullRaster::create_program(GpuProgramId program, const std::string& vertex_source,
                                const std::string& fragment_source) {
    // Both sources must match the engine's own text exactly. Any other program is simply not
    // recorded, and draw skips it.
    if (vertex_source == default_vertex_source && fragment_source == default_fragment_source)
        passthrough_programs_.insert(program.id);
}

void NullRaster::destroy_program(GpuProgramId program) { passthrough_programs_.erase(program.id); }

void NullRaster::apply_state(const GpuState& state) { state_ = state; }

// The program lookup happens here rather than in draw, so the program must have been created
// before it is bound.
void NullRaster::bind(const DrawBindings& b) {
    target_ = b.target;
    viewport_width_ = b.width;
    viewport_height_ = b.height;
    passthrough_ = passthrough_programs_.count(b.program.id) != 0;
    // Null matrices keep those of the previous bind.
    if (b.matrices)
        matrices_ = b.matrices->matrices;
    // none names no texture: white
    base_texture_ = b.textures ? (*b.textures)[0] : GpuTextureId{};
}

std::shared_ptr<NullPixels>* NullRaster::slot_of_target(GpuTargetId target) {
    if (target.is_none())
        return &back_;
    const auto colour = target_colours_.find(target.id);
    // A target whose colour texture has been destroyed also comes out as null, through the second
    // lookup.
    return colour == target_colours_.end() ? nullptr : slot_of_texture(GpuTextureId(colour->second));
}

// The pointer goes to the map's own entry, so assigning through it installs a new version. It
// survives insertions but not the erasure of that entry.
std::shared_ptr<NullPixels>* NullRaster::slot_of_texture(GpuTextureId texture) {
    const auto found = textures_.find(texture.id);
    return found == textures_.end() ? nullptr : &found->second;
}

// Runs the vertex stage for one vertex. index is not checked here; draw has already made sure that
// the bytes exist.
NullVertex NullRaster::fetch(const Buffer& buffer, std::int64_t index) const {
    static const int position_location = location_of("in_Position");
    static const int colour_location = location_of("in_Colour");
    static const int texcoord_location = location_of("in_TextureCoord");
    const std::uint8_t* bytes = buffer.bytes.data() + static_cast<std::size_t>(index) * buffer.layout.stride;
    std::array<double, 4> position{0, 0, 0, 1};
    // Attributes missing from the layout keep the defaults of NullVertex: opaque black and texture
    // coordinate (0, 0).
    NullVertex v;
    for (const VertexInput& input : buffer.layout.inputs) {
        if (input.location == position_location)
            position = read_input(input, bytes);
        else if (input.location == colour_location)
            v.colour = read_input(input, bytes);
        else if (input.location == texcoord_location) {
            const auto uv = read_input(input, bytes);
            v.uv = {uv[0], uv[1]};
        }
    }
    // matrices_ holds five matrices of 16 floats. The one at 64 gives the clip position, the one
    // at 48 the depth that fog is measured by.
    v.clip = transform(&matrices_[64], position);
    if (state_.fog_enable) {
        const double eye_depth = transform(&matrices_[48], position)[2];
        const double range = state_.fog_end - state_.fog_start;
        // Equal start and end would divide by zero, so fog becomes a step there. Otherwise a start
        // of 100, an end of 300 and a depth of 150 give 50 / 200 = 0.25.
        v.fog = range == 0.0 ? (eye_depth - state_.fog_start > 0 ? 1.0 : 0.0)
                             : std::clamp((eye_depth - state_.fog_start) / range, 0.0, 1.0);
    }
    return v;
}

// Copies the state into the job, so later state changes cannot reach a draw that is still waiting.
// draw adds the texture and the corners.
NullDrawJob NullRaster::job_for_state() const {
    NullDrawJob job;
    job.viewport_width = viewport_width_;
    job.viewport_height = viewport_height_;
    job.sampler = state_.samplers[0];
    job.blend_enable = state_.blend_enable;
    job.blend = {state_.blend_src, state_.blend_dest, state_.blend_src_alpha, state_.blend_dest_alpha};
    job.colour_write = state_.colour_write;
    job.cull_mode = state_.cull_mode;
    job.ztest_enable = state_.ztest_enable;
    job.zwrite_enable = state_.zwrite_enable;
    job.zfunc = state_.zfunc;
    job.alphatest_enable = state_.alphatest_enable;
    // The state counts the reference in 0..255 while the filling compares in 0..1: 51 becomes 0.2.
    job.alphatest_ref = float(state_.alphatest_ref / 255.0);
    job.fog_enable = state_.fog_enable;
    const std::uint32_t bits = colour_bits(state_.fog_colour);
    // The lowest byte is the first channel: bits 0x204080 give 128, 64 and 32, each divided by
    // 255.
    job.fog_colour = {(bits & 0xFF) / 255.0, ((bits >> 8) & 0xFF) / 255.0, ((bits >> 16) & 0xFF) / 255.0};
    return job;
}

void NullRaster::draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) {
    const bool triangles = primitive == Primitive::Triangles || primitive == Primitive::TriangleStrip ||
                           primitive == Primitive::TriangleFan;
    // Requests that would leave no triangle are dropped before anything is looked up or allocated.
    if (!passthrough_ || !triangles || first < 0 || count < 3)
        return;
    const auto found = buffers_.find(buffer.id);
    std::shared_ptr<NullPixels>* slot = slot_of_target(target_);
    if (found == buffers_.end() || !slot || (*slot)->pixels() == 0)
        return;
    const Buffer& b = found->second;
    // How far the furthest input reaches into a vertex. The last vertex needs this much and not a
    // whole stride: with stride 32 and needed 24, three vertices take 2 * 32 + 24 = 88 bytes.
    std::size_t needed = 0;
    for (const VertexInput& input : b.layout.inputs)
        needed = std::max(needed, input.offset +
                                      static_cast<std::size_t>(input.components) * (input.is_byte ? 1 : sizeof(float)));
    // a draw past the buffer's bytes draws nothing, as a robust driver would
    if (b.layout.stride == 0 || static_cast<std::size_t>(first + count - 1) * b.layout.stride + needed > b.bytes.size())
        return;

    NullDrawJob job = job_for_state();
    // Compared by slot address, which is the same for a target and its colour texture. Sharing the
    // pointer raises the image's use count, and a later draw onto that image takes this as the
    // sign to make a copy.
    std::shared_ptr<NullPixels>* sampled = slot_of_texture(base_texture_);
    // sampling the target drawn to is undefined; a driver's white texture stands in
    if (sampled && sampled != slot)
        job.texture = *sampled;

    // each vertex through the vertex stage once, however many triangles share it
    std::vector<NullVertex> vertices;
    vertices.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) vertices.push_back(fetch(b, first + i));
    const auto vertex = [&](std::int64_t i) -> const NullVertex& { return vertices[static_cast<std::size_t>(i)]; };
    // Corners are copied into the job, which outlives the local vertices.
    const auto add = [&](const NullVertex& p, const NullVertex& q, const NullVertex& r) {
        job.corners.push_back(p);
        job.corners.push_back(q);
        job.corners.push_back(r);
    };
    switch (primitive) {
    case Primitive::Triangles:
        // One or two vertices left over at the end are ignored: seven make two triangles.
        for (std::int64_t i = 0; i + 2 < count; i += 3) add(vertex(i), vertex(i + 1), vertex(i + 2));
        break;
    // Five vertices make (0,1,2), (2,1,3) and (2,3,4), so all three wind the same way and culling
    // treats the strip as a whole.
    case Primitive::TriangleStrip:
        // every other triangle of a strip is wound back the other way
        for (std::int64_t i = 0; i + 2 < count; ++i)
            i % 2 == 0 ? add(vertex(i), vertex(i + 1), vertex(i + 2)) : add(vertex(i + 1), vertex(i), vertex(i + 2));
        break;
    default:
        // Just the fan arrives here, given the check at the top. Five vertices make (0,1,2),
        // (0,2,3) and (0,3,4).
        for (std::int64_t i = 1; i + 1 < count; ++i) add(vertex(0), vertex(i), vertex(i + 1));
        break;
    }

    // A reference to the slot itself, so the assignments below change which version everyone else
    // finds.
    std::shared_ptr<NullPixels>& target = *slot;
    // A waiting draw that writes depth has not yet changed the depth copied below. Dropping it
    // would lose that depth, so such a target keeps its queue.
    const bool keeps_depth = std::none_of(target->pending.begin(), target->pending.end(),
                                          [](const NullDrawJob& j) { return j.ztest_enable && j.zwrite_enable; });
    if (keeps_depth && job.replaces_all(target->width, target->height)) {
        // nothing drawn before shows: start a version with the depth alone
        auto fresh = std::make_shared<NullPixels>(target->width, target->height);
        // replaces_all demands that the depth test be off, so the new draw leaves this depth
        // unchanged.
        fresh->depth = target->depth;
        fresh->fill_depth = target->fill_depth;
        target = std::move(fresh);
    } else if (target.use_count() > 1) {
        // a waiting draw reads this version: change a copy, of its pixels
        // rather than its waiting draws, so that surfaces drawn onto each
        // other in turn do not build ever longer chains of versions
        target->flush();
        // Flushed first so that the copy starts with an empty queue. Those who hold the old
        // version keep it, with the same picture, and the new draw goes to the copy.
        target = std::make_shared<NullPixels>(*target);
    }
    // Queued only after the version is settled; added earlier, the job would be lost with a
    // replaced image or filled into the one that others still read.
    target->pending.push_back(std::move(job));
    if (target->pending.size() >= max_waiting_draws)
        target->flush();
}

void NullRaster::clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) {
    std::shared_ptr<NullPixels>* slot = slot_of_target(target);
    if (!slot)
        return;
    // Both the old pixels and the draws waiting on them are dropped unfilled, unless another draw
    // still holds that version.
    auto fresh = std::make_shared<NullPixels>((*slot)->width, (*slot)->height);
    for (std::size_t k = 0; k < 4; ++k) fresh->fill[k] = null_unorm8(rgba[k]);
    // Kept in 0..1, the range of depths that the filling lets through.
    fresh->fill_depth = std::clamp(depth, 0.0f, 1.0f);
    *slot = std::move(fresh);
}

void NullRaster::read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) {
    // out must have room for width * height * 4 bytes. Zeroing it first settles both an unknown
    // target and pixels outside the image, which the loop then skips.
    std::memset(out, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::shared_ptr<NullPixels>* slot = slot_of_target(target);
    if (!slot)
        return;
    NullPixels& image = **slot;
    // Has to come before texel, which sees stored pixels and not waiting draws.
    image.flush();
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const int sx = x + col, sy = y + row;
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height)
                continue;
            // The offset in out follows the requested width, not the image's: row 1, column 2 of a
            // request 8 wide goes to byte (8 + 2) * 4 = 40.
            std::memcpy(out + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(col)) *
                                  4,
                        image.texel(sx, sy), 4);
        }
}

} // namespace gm::detail
