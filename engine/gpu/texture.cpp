/*
 * Hands out texture handles for sprite frames and surfaces and resolves them to device textures
 * for drawing. A sprite frame's handle starts as a record with a size and no device texture;
 * texture_device_id uploads the pixels when a draw first needs them. A surface's record arrives
 * with its device texture already made. Binding a stage, uploading, and registering, updating or
 * dropping a texture bump a shared revision, and texture_stage_ids rebuilds its cached table of
 * device ids when that revision or the base texture has changed.
 */
#include "engine/gpu/texture.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/error.hpp"
#include "engine/core/image_codec.hpp"
#include "engine/gpu/draw_pipeline.hpp"
#include "engine/gpu/graphics_startup.hpp"
#include "engine/gpu/graphics_state.hpp"
#include "engine/gpu/texture_store.hpp"

namespace gm {
namespace {

using detail::TextureRecord;

detail::TextureRegistry& registry() { return detail::graphics_state().textures; }

TextureRecord* find(Texture texture) { return registry().records.find(texture.id); }

// Lives in the sprite's texture slot: when the sprite or the frame goes, the
// texture goes with it. Sprites are freed by the engine core's own teardown,
// which may run after the graphics state is gone, or under a later one.
struct SpriteTextureSlot {
    Texture texture;
    std::uint64_t serial = 0; // of the graphics state the texture is in
    // The serial check matters because a handle is only meaningful in the state that issued it:
    // under a later state the same id could belong to another texture, which must not be erased.
    ~SpriteTextureSlot() {
        detail::GraphicsState* state = detail::graphics_state_if_alive();
        if (!state || state->serial != serial)
            return;
        TextureRecord* record = state->textures.records.find(texture.id);
        if (!record)
            return;
        // A frame that was never drawn has no device texture, and then only its record is removed.
        if (!record->device.is_none() && state->device) {
            detail::flush_2d(); // draws of it go first
            state->device->destroy_texture(record->device);
        }
        state->textures.records.erase(texture.id);
        // A stage may still hold this handle, so the cached table has to be rebuilt without the
        // destroyed id.
        ++state->textures.revision;
    }
};

// Never returns an image without frames, which wrap_frame depends on for its division.
const detail::SpriteImage& image_of(Sprite sprite, const char* caller) {
    const detail::SpriteImage* image = detail::sprite_image(sprite);
    if (!image)
        throw Error(std::string(caller) + ": sprite " + std::to_string(sprite.id) + " does not exist");
    if (image->frames.empty())
        throw Error(std::string(caller) + ": sprite " + std::to_string(sprite.id) + " has no frames");
    return *image;
}

// The remainder takes the sign of `frame`, so negative results are shifted up. With 4 frames, 9
// gives 1, -1 gives 3 and -4 gives 0.
int wrap_frame(const detail::SpriteImage& image, int frame) {
    const int count = static_cast<int>(image.frames.size());
    const int f = frame % count;
    return f < 0 ? f + count : f;
}

// Reads the sprite as it is now, not as it was when the handle was made. If the sprite is gone or
// no longer has that frame, the result is none.
detail::GpuTextureId upload(detail::Device& device, const TextureRecord& record) {
    const detail::SpriteImage* image = detail::sprite_image(record.sprite);
    if (!image || record.frame >= static_cast<int>(image->frames.size()))
        return detail::GpuTextureId{};
    // a texture the device cannot make would draw as nothing, unsaid
    const int largest = device.max_texture_size();
    if (record.width > largest || record.height > largest)
        throw Error("draw: sprite " + std::to_string(record.sprite.id) + " of " + std::to_string(record.width) + "x" +
                    std::to_string(record.height) + " passes the device's largest texture size of " +
                    std::to_string(largest));
    const auto& pixels = image->frames[static_cast<std::size_t>(record.frame)];
    int levels = 1;
    // Counts the mip levels down to a single pixel along the longer side. 100 x 30 passes through
    // 100, 50, 25, 12, 6 and 3 before reaching 1, which makes 7 levels.
    for (int size = std::max(record.width, record.height); size > 1; size /= 2) ++levels;
    const detail::GpuTextureId texture = device.create_texture(record.width, record.height, levels);
    device.upload_texture(texture, pixels.data());
    return texture;
}

} // namespace

Texture sprite_get_texture(Sprite sprite, int frame) {
    detail::SpriteImage* image = detail::sprite_image_mutable(sprite);
    if (!image)
        throw Error("sprite_get_texture: sprite " + std::to_string(sprite.id) + " does not exist");
    if (image->frames.empty())
        throw Error("sprite_get_texture: sprite " + std::to_string(sprite.id) + " has no frames");
    const int f = wrap_frame(*image, frame);
    // Keeps one slot for each frame. If the sprite has fewer frames than before, the surplus slots
    // are destroyed and take their textures along.
    image->textures.resize(image->frames.size());
    auto& slot = image->textures[static_cast<std::size_t>(f)];
    const std::uint64_t serial = detail::graphics_state().serial;
    if (slot) {
        const auto owner = std::static_pointer_cast<SpriteTextureSlot>(slot);
        // Repeated calls for a frame return the same handle as long as the graphics state is the
        // same. A slot from an earlier state is replaced below, and its destructor then leaves the
        // current registry alone.
        if (owner->serial == serial)
            return owner->texture;
    }
    auto& reg = registry();
    // The device id is left empty, so asking for a handle uploads nothing and needs no device
    // texture yet.
    const Texture texture(reg.records.add(TextureRecord{{}, image->width, image->height, sprite, f}));
    auto owner = std::make_shared<SpriteTextureSlot>();
    owner->texture = texture;
    owner->serial = serial;
    slot = owner;
    return texture;
}

std::vector<double> sprite_get_uvs(Sprite sprite, int frame) {
    // Called only for the error that image_of throws on a missing or empty sprite; the wrapped
    // number is dropped because the UVs are the same for each frame.
    wrap_frame(image_of(sprite, "sprite_get_uvs"), frame);
    return {0, 0, 1, 1, 0, 0, 1, 1};
}

std::vector<double> texture_get_uvs(Texture) { return {0, 0, 1, 1, 0, 0, 1, 1}; }

double texture_get_texel_width(Texture texture) {
    const TextureRecord* r = find(texture);
    // The width test guards the division. A texture 64 pixels wide gives 0.015625.
    return r && r->width > 0 ? 1.0 / r->width : 0.0;
}

double texture_get_texel_height(Texture texture) {
    const TextureRecord* r = find(texture);
    return r && r->height > 0 ? 1.0 / r->height : 0.0;
}

int texture_get_pixel_width(Texture texture) {
    const TextureRecord* r = find(texture);
    return r ? r->width : 0;
}

int texture_get_pixel_height(Texture texture) {
    const TextureRecord* r = find(texture);
    return r ? r->height : 0;
}

bool texture_exists(Texture texture) { return find(texture) != nullptr; }

void texture_set_stage(int stage, Texture texture) {
    // shader_get_sampler_index returns -1 for an absent sampler, so its result can be passed here
    // unchecked.
    if (stage == -1)
        return;
    if (stage < 0 || stage >= gpu_texture_stages)
        throw Error("texture_set_stage: no texture stage " + std::to_string(stage));
    if (gpu_recorder_is_on()) {
        GpuCall call;
        call.kind = GpuCallKind::TextureStage;
        call.stage = stage;
        call.texture = texture.id;
        detail::gpu_record(std::move(call));
    }
    // The handle is stored as given and resolved later by texture_stage_ids, so a texture that
    // disappears after binding simply resolves to none.
    registry().stages[static_cast<std::size_t>(stage)] = texture;
    ++registry().revision;
}

// Unlike texture_set_stage, a stage out of range gives none and does not throw.
Texture texture_get_stage(int stage) {
    if (stage < 0 || stage >= gpu_texture_stages)
        return Texture{};
    return registry().stages[static_cast<std::size_t>(stage)];
}

// Writes the pixels the sprite holds in memory, so the frame need not have been uploaded. A
// missing or empty sprite throws; false comes from the PNG writer.
bool sprite_save(Sprite sprite, int frame, const std::string& path) {
    const detail::SpriteImage& image = image_of(sprite, "sprite_save");
    const auto& pixels = image.frames[static_cast<std::size_t>(wrap_frame(image, frame))];
    return detail::image_write_png(path, image.width, image.height, pixels.data());
}

namespace detail {

Texture texture_register_surface(GpuTextureId device, int width, int height) {
    auto& reg = registry();
    // The none sprite marks the record as a surface's, which keeps texture_device_id from trying
    // to upload it.
    const Texture texture(reg.records.add(TextureRecord{device, width, height, Sprite{}, -1}));
    ++reg.revision;
    return texture;
}

void texture_update_surface(Texture texture, GpuTextureId device, int width, int height) {
    if (TextureRecord* r = find(texture)) {
        r->device = device;
        r->width = width;
        r->height = height;
    }
    ++registry().revision;
}

// Drops only the record. The device texture belongs to the surface's target, which the surface
// code destroys itself.
void texture_unregister(Texture texture) {
    registry().records.erase(texture.id);
    ++registry().revision;
}

GpuTextureId texture_device_id(Texture texture) {
    if (texture.is_none())
        return GpuTextureId{};
    TextureRecord* r = find(texture);
    if (!r)
        return GpuTextureId{};
    // Holds for a sprite frame not yet uploaded, or one whose id was cleared by textures_shutdown.
    // The upload throws when the frame is too large for the device.
    if (r->device.is_none() && !r->sprite.is_none()) {
        r->device = upload(gpu_device("draw"), *r);
        ++registry().revision;
    }
    return r->device;
}

const std::array<GpuTextureId, gpu_texture_stages>& texture_stage_ids(GpuTextureId base, std::uint64_t& key) {
    auto& reg = registry();
    if (reg.built_revision != reg.revision || reg.built_base != base) {
        // uploads on the way may bump the revision: read it after them
        for (int i = 1; i < gpu_texture_stages; ++i)
            reg.built[static_cast<std::size_t>(i)] = texture_device_id(reg.stages[static_cast<std::size_t>(i)]);
        // Slot 0 comes from the caller's base texture and not from the stage list, which is why
        // the loop starts at 1.
        reg.built[0] = base;
        reg.built_revision = reg.revision;
        reg.built_base = base;
        // The key changes only on a rebuild, so a caller that sees the same key again knows the
        // table is unchanged. The returned reference is to the registry's own array, which the
        // next rebuild overwrites.
        ++reg.key;
    }
    key = reg.key;
    return reg.built;
}

void textures_shutdown() {
    // Sprite records stay registered and lose just their device id, so their handles remain valid.
    auto& reg = registry();
    // the device frees the textures; sprites make theirs again under a later one
    reg.records.for_each([](std::int64_t, TextureRecord& record) {
        if (!record.sprite.is_none())
            record.device = GpuTextureId{};
    });
    reg.stages.fill(Texture{});
    ++reg.revision;
}

} // namespace detail

} // namespace gm
