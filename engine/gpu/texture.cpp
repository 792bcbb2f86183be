#include "engine/gpu/texture.hpp"

#include <array>
#include <memory>
#include <unordered_map>

#include "engine/core/error.hpp"
#include "engine/gpu/backend/gl_device.hpp"
#include "engine/gpu/backend/png_write.hpp"
#include "engine/gpu/backend/texture_store.hpp"
#include "engine/gpu/recorder.hpp"

namespace gm {
namespace {

struct TextureRecord {
    GLuint gl = 0;
    int width = 0;
    int height = 0;
    Sprite sprite;  // none for a surface's texture
    int frame = -1;
};

struct TextureRegistry {
    std::unordered_map<std::int64_t, TextureRecord> records;
    std::int64_t next_id = 0;
    std::array<Texture, gpu_texture_stages> stages{};
    // Bumped whenever a stage or any texture's GL name changes, so a draw
    // with nothing new rebinds nothing.
    std::uint64_t revision = 1;
    std::uint64_t bound_revision = 0;
    std::uint64_t bound_generation = 0; // of the GL cache at that time
    const void* bound_device = nullptr;
    GLuint bound_base = 0;
};

// Never destroyed: sprites free their textures from the engine core's own
// teardown, which may run after this file's statics would be gone.
TextureRegistry& registry() {
    static TextureRegistry* instance = new TextureRegistry;
    return *instance;
}

TextureRecord* find(Texture texture) {
    auto& records = registry().records;
    const auto it = records.find(texture.id);
    return it == records.end() ? nullptr : &it->second;
}

// Lives in the sprite's texture slot: when the sprite or the frame goes, the
// texture goes with it.
struct SpriteTextureSlot {
    Texture texture;
    ~SpriteTextureSlot() {
        auto& records = registry().records;
        const auto it = records.find(texture.id);
        if (it == records.end())
            return;
        if (it->second.gl && detail::gpu_device_if_started())
            glDeleteTextures(1, &it->second.gl);
        records.erase(it);
        ++registry().revision;
    }
};

const detail::SpriteImage& image_of(Sprite sprite, const char* caller) {
    const detail::SpriteImage* image = detail::sprite_image(sprite);
    if (!image)
        throw Error(std::string(caller) + ": sprite " + std::to_string(sprite.id) + " does not exist");
    if (image->frames.empty())
        throw Error(std::string(caller) + ": sprite " + std::to_string(sprite.id) + " has no frames");
    return *image;
}

int wrap_frame(const detail::SpriteImage& image, int frame) {
    const int count = static_cast<int>(image.frames.size());
    const int f = frame % count;
    return f < 0 ? f + count : f;
}

GLuint upload(const TextureRecord& record) {
    const detail::SpriteImage* image = detail::sprite_image(record.sprite);
    if (!image || record.frame >= static_cast<int>(image->frames.size()))
        return 0;
    const auto& pixels = image->frames[static_cast<std::size_t>(record.frame)];
    int levels = 1;
    for (int size = std::max(record.width, record.height); size > 1; size /= 2)
        ++levels;
    GLuint gl = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &gl);
    glTextureStorage2D(gl, levels, GL_RGBA8, record.width, record.height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // row 0 of the image is the top, which is where v = 0 samples
    glTextureSubImage2D(gl, 0, 0, 0, record.width, record.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glGenerateTextureMipmap(gl);
    return gl;
}

} // namespace

Texture sprite_get_texture(Sprite sprite, int frame) {
    detail::SpriteImage* image = detail::sprite_image_mutable(sprite);
    if (!image)
        throw Error("sprite_get_texture: sprite " + std::to_string(sprite.id) + " does not exist");
    if (image->frames.empty())
        throw Error("sprite_get_texture: sprite " + std::to_string(sprite.id) + " has no frames");
    const int f = wrap_frame(*image, frame);
    image->textures.resize(image->frames.size());
    auto& slot = image->textures[static_cast<std::size_t>(f)];
    if (slot)
        return std::static_pointer_cast<SpriteTextureSlot>(slot)->texture;
    auto& reg = registry();
    const Texture texture(reg.next_id++);
    reg.records[texture.id] = TextureRecord{0, image->width, image->height, sprite, f};
    auto owner = std::make_shared<SpriteTextureSlot>();
    owner->texture = texture;
    slot = owner;
    return texture;
}

std::vector<double> sprite_get_uvs(Sprite sprite, int frame) {
    wrap_frame(image_of(sprite, "sprite_get_uvs"), frame);
    return {0, 0, 1, 1, 0, 0, 1, 1};
}

std::vector<double> texture_get_uvs(Texture) { return {0, 0, 1, 1, 0, 0, 1, 1}; }

double texture_get_texel_width(Texture texture) {
    const TextureRecord* r = find(texture);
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
    registry().stages[static_cast<std::size_t>(stage)] = texture;
    ++registry().revision;
}

Texture texture_get_stage(int stage) {
    if (stage < 0 || stage >= gpu_texture_stages)
        return Texture{};
    return registry().stages[static_cast<std::size_t>(stage)];
}

bool sprite_save(Sprite sprite, int frame, const std::string& path) {
    const detail::SpriteImage& image = image_of(sprite, "sprite_save");
    const auto& pixels = image.frames[static_cast<std::size_t>(wrap_frame(image, frame))];
    return detail::write_png(path, image.width, image.height, pixels.data());
}

namespace detail {

Texture texture_register_surface(GLuint gl, int width, int height) {
    auto& reg = registry();
    const Texture texture(reg.next_id++);
    reg.records[texture.id] = TextureRecord{gl, width, height, Sprite{}, -1};
    ++reg.revision;
    return texture;
}

void texture_update_surface(Texture texture, GLuint gl, int width, int height) {
    if (TextureRecord* r = find(texture)) {
        r->gl = gl;
        r->width = width;
        r->height = height;
    }
    ++registry().revision;
}

void texture_unregister(Texture texture) {
    registry().records.erase(texture.id);
    ++registry().revision;
}

GLuint texture_gl_name(Texture texture) {
    if (texture.is_none())
        return 0;
    TextureRecord* r = find(texture);
    if (!r)
        return 0;
    if (!r->gl && !r->sprite.is_none()) {
        r->gl = upload(*r);
        ++registry().revision;
    }
    return r->gl;
}

void bind_texture_stages_gl(GpuDevice& device, GLuint base) {
    flush_samplers(device);
    auto& reg = registry();
    if (reg.bound_revision == reg.revision && reg.bound_base == base && reg.bound_device == &device &&
        reg.bound_generation == device.cache.generation())
        return;
    reg.bound_revision = reg.revision;
    reg.bound_base = base;
    reg.bound_device = &device;
    reg.bound_generation = device.cache.generation();
    const auto& stages = reg.stages;
    for (int i = 0; i < gpu_texture_stages; ++i) {
        const GLuint gl = i == 0 ? base : texture_gl_name(stages[static_cast<std::size_t>(i)]);
        device.cache.bind_texture(i, gl ? gl : device.white_texture);
        device.cache.bind_sampler(i, device.samplers[static_cast<std::size_t>(i)]);
    }
}

void bind_texture_stages(GpuDevice& device, Texture base) { bind_texture_stages_gl(device, texture_gl_name(base)); }

void textures_shutdown() {
    auto& reg = registry();
    for (auto& [id, record] : reg.records)
        if (!record.sprite.is_none() && record.gl) {
            glDeleteTextures(1, &record.gl);
            record.gl = 0; // made again if a later context draws the sprite
        }
    reg.stages.fill(Texture{});
    ++reg.revision;
}

} // namespace detail

} // namespace gm
