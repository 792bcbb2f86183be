/*
 * Plays a GPU in memory: ids lead to byte buffers and to shared pixel images, and a draw becomes a
 * job queued on its target's image until the pixels are needed. apply_state and bind only record
 * settings, so they have to come before the draw that is meant to use them. Images are versioned
 * through shared pointers: putting a new image in a slot leaves the old one to the queued draws
 * that sample it. A target is reached through its colour texture, so drawing to it and sampling it
 * go through one slot.
 */
#include "engine/gpu/null_device.hpp"

#include <algorithm>
#include <cstring>

#include "engine/gpu/default_program.hpp"

namespace gm::detail {

// The back buffer starts with no pixels, so draws to it are dropped until resize_back_buffer gives
// it a size.
NullDevice::NullDevice() : back_(std::make_shared<NullPixels>(0, 0)) {}
NullDevice::~NullDevice() = default;

GpuBufferId NullDevice::create_buffer(const VertexLayoutDesc& layout, std::size_t capacity) {
    const GpuBufferId id(next_id());
    Buffer& b = buffers_[id.id];
    b.layout = layout;
    b.bytes.assign(capacity, 0);
    return id;
}

void NullDevice::update_buffer(GpuBufferId buffer, std::size_t offset, std::span<const std::uint8_t> bytes,
                               BufferWrite how) {
    const auto found = buffers_.find(buffer.id);
    if (found == buffers_.end())
        return;
    std::vector<std::uint8_t>& store = found->second.bytes;
    // A static write replaces the whole store and ignores the offset, so the buffer ends up
    // exactly as long as the bytes given.
    if (how == BufferWrite::Static) {
        store.assign(bytes.begin(), bytes.end());
        return;
    }
    // Other writes keep what lies around them and grow the store when they run past its end: 60
    // bytes at offset 100 of a 128-byte buffer make it 160 long.
    if (offset + bytes.size() > store.size())
        store.resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), store.begin() + static_cast<std::ptrdiff_t>(offset));
}

void NullDevice::destroy_buffer(GpuBufferId buffer) { buffers_.erase(buffer.id); }

// One level whatever is asked: only level 0 is ever sampled.
GpuTextureId NullDevice::create_texture(int width, int height, int) {
    const GpuTextureId id(next_id());
    textures_[id.id] = std::make_shared<NullPixels>(width, height);
    return id;
}

void NullDevice::upload_texture(GpuTextureId texture, const std::uint8_t* rgba) {
    std::shared_ptr<NullPixels>* slot = slot_of_texture(texture);
    if (!slot || !rgba)
        return;
    // A new image rather than a write in place, since waiting draws may hold the old one and must
    // sample the pixels it had when they were queued.
    auto fresh = std::make_shared<NullPixels>((*slot)->width, (*slot)->height);
    fresh->rgba.assign(rgba, rgba + fresh->pixels() * 4);
    *slot = std::move(fresh);
}

// Waiting draws that sampled the texture keep their version of it, as a
// driver keeps a texture its queued draws read.
void NullDevice::destroy_texture(GpuTextureId texture) { textures_.erase(texture.id); }

GpuTargetId NullDevice::create_target(int width, int height, GpuTextureId& colour) {
    const GpuTargetId id(next_id());
    // The texture draws its id from the same counter, right after the target: with the counter at
    // 5, the target is 5 and its colour texture 6.
    colour = GpuTextureId(next_id());
    textures_[colour.id] = std::make_shared<NullPixels>(width, height);
    target_colours_[id.id] = colour.id;
    return id;
}

void NullDevice::destroy_target(GpuTargetId target) {
    const auto found = target_colours_.find(target.id);
    if (found == target_colours_.end())
        return;
    // The texture goes first, because erasing the target's entry invalidates `found`.
    textures_.erase(found->second);
    target_colours_.erase(found);
}

void NullDevice::resize_back_buffer(int width, int height) { back_ = std::make_shared<NullPixels>(width, height); }

GpuProgramId NullDevice::create_program(const std::string& vertex_source, const std::string& fragment_source,
                                        std::string& log) {
    const GpuProgramId id(next_id());
    log.clear();
    // Both sources must match the default ones exactly; draws with any other program return before
    // touching a pixel.
    if (vertex_source == default_vertex_source && fragment_source == default_fragment_source)
        passthrough_programs_.insert(id.id);
    return id;
}

void NullDevice::destroy_program(GpuProgramId program) { passthrough_programs_.erase(program.id); }

// The whole state is copied at each call, so the revisions need no comparing.
void NullDevice::apply_state(const GpuState& state, std::uint64_t, std::uint64_t) { pipeline_.state = state; }

void NullDevice::bind(const DrawBindings& b) {
    target_ = b.target;
    pipeline_.viewport_width = b.width;
    pipeline_.viewport_height = b.height;
    passthrough_ = passthrough_programs_.count(b.program.id) != 0;
    // Without matrices the last ones bound stay in force, whereas missing textures reset the base
    // texture below.
    if (b.matrices)
        pipeline_.matrices = b.matrices->matrices;
    // none names no texture: white
    base_texture_ = b.textures ? (*b.textures)[0] : GpuTextureId{};
}

std::shared_ptr<NullPixels>* NullDevice::slot_of_target(GpuTargetId target) {
    if (target.is_none())
        return &back_;
    const auto colour = target_colours_.find(target.id);
    return colour == target_colours_.end() ? nullptr : slot_of_texture(GpuTextureId(colour->second));
}

std::shared_ptr<NullPixels>* NullDevice::slot_of_texture(GpuTextureId texture) {
    const auto found = textures_.find(texture.id);
    return found == textures_.end() ? nullptr : &found->second;
}

void NullDevice::draw(Primitive primitive, GpuBufferId buffer, std::int64_t first, std::int64_t count) {
    if (!passthrough_)
        return;
    const auto found = buffers_.find(buffer.id);
    std::shared_ptr<NullPixels>* slot = slot_of_target(target_);
    if (found == buffers_.end() || !slot || (*slot)->pixels() == 0)
        return;
    std::optional<NullDrawJob> job =
        null_vertex_stage(primitive, found->second.layout, found->second.bytes, first, count, pipeline_);
    if (!job)
        return;
    // The job shares ownership of the sampled image, which raises its use count and so makes a
    // later draw onto that image work on a copy.
    std::shared_ptr<NullPixels>* sampled = slot_of_texture(base_texture_);
    // sampling the target drawn to is undefined; a driver's white texture stands in
    if (sampled && sampled != slot)
        job->texture = *sampled;

    // A reference to the slot itself, so assigning to it below installs the new version for later
    // look-ups.
    std::shared_ptr<NullPixels>& target = *slot;
    // A waiting draw that tests and writes depth still has to change the depth buffer when it is
    // filled. Dropping it would lose that depth, so the shortcut below is taken only when no such
    // draw waits.
    const bool keeps_depth = std::none_of(target->pending.begin(), target->pending.end(),
                                          [](const NullDrawJob& j) { return j.ztest_enable && j.zwrite_enable; });
    if (keeps_depth && job->replaces_all(target->width, target->height)) {
        // nothing drawn before shows: start a version with the depth alone
        auto fresh = std::make_shared<NullPixels>(target->width, target->height);
        fresh->depth = target->depth;
        fresh->fill_depth = target->fill_depth;
        target = std::move(fresh);
    } else if (target.use_count() > 1) {
        // a waiting draw reads this version: change a copy, of its pixels
        // rather than its waiting draws, so that surfaces drawn onto each
        // other in turn do not build ever longer chains of versions
        target->flush();
        target = std::make_shared<NullPixels>(*target);
    }
    target->wait(std::move(*job));
}

void NullDevice::clear(GpuTargetId target, const std::array<float, 4>& rgba, float depth) {
    std::shared_ptr<NullPixels>* slot = slot_of_target(target);
    if (!slot)
        return;
    // A clear covers the whole target, so the draws waiting on it are dropped unfilled, and only a
    // fill colour and depth are stored.
    auto fresh = std::make_shared<NullPixels>((*slot)->width, (*slot)->height);
    for (std::size_t k = 0; k < 4; ++k) fresh->fill[k] = null_unorm8(rgba[k]);
    fresh->fill_depth = std::clamp(depth, 0.0f, 1.0f);
    *slot = std::move(fresh);
}

std::size_t NullDevice::waiting_bytes() const {
    std::size_t total = 0;
    const auto add = [&](const NullPixels& image) {
        // Capacity rather than size, to count the memory held and not just the corners in use.
        for (const NullDrawJob& job : image.pending) total += job.corners.capacity() * sizeof(NullVertex);
    };
    add(*back_);
    for (const auto& [id, image] : textures_) add(*image);
    return total;
}

void NullDevice::read_pixels(GpuTargetId target, int x, int y, int width, int height, std::uint8_t* out) {
    // Zeroing first lets an unknown target and pixels outside the image simply be skipped; `out`
    // must have room for width * height * 4 bytes.
    std::memset(out, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::shared_ptr<NullPixels>* slot = slot_of_target(target);
    if (!slot)
        return;
    NullPixels& image = **slot;
    // The queued draws are filled in here, before any texel is read.
    image.flush();
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            // With x = -1, column 0 falls outside and stays zero while column 1 reads the image's
            // column 0.
            const int sx = x + col, sy = y + row;
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height)
                continue;
            std::memcpy(out + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(col)) *
                                  4,
                        image.texel(sx, sy), 4);
        }
}

} // namespace gm::detail
