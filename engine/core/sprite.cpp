#include "engine/core/sprite.hpp"

#include "engine/core/error.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/registry.hpp"

#include <climits>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

// static, so that another part of the engine may carry its own copy
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace gm {

namespace {

detail::Registry<detail::SpriteImage>& sprites() {
    static detail::Registry<detail::SpriteImage> registry("sprite");
    return registry;
}

const detail::SpriteImage& existing(Sprite sprite, const char* function) { return sprites().get(sprite.id, function); }

} // namespace

namespace detail {

void sprite_remove_background(std::vector<std::uint8_t>& rgba, int width, int height) {
    const std::uint8_t* key = rgba.data() + static_cast<std::size_t>(height - 1) * width * 4;
    const std::uint8_t r = key[0], g = key[1], b = key[2];
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] == r && rgba[i + 1] == g && rgba[i + 2] == b) {
            rgba[i + 3] = 0;
        }
    }
}

} // namespace detail

Sprite sprite_add(const std::string& path, int imgnum, bool removeback, bool smooth, int xorig, int yorig) {
    std::vector<std::uint8_t> file;
    if (!detail::read_file(path, file) || file.empty() || file.size() > static_cast<std::size_t>(INT_MAX)) {
        return Sprite();
    }
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return Sprite();
    }
    std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);

    int frames = imgnum > 1 ? imgnum : 1;
    int frameWidth = width / frames;
    if (frameWidth == 0) {
        return Sprite();
    }
    if (removeback) {
        detail::sprite_remove_background(rgba, width, height);
    }
    detail::SpriteImage image;
    image.width = frameWidth;
    image.height = height;
    image.xoffset = xorig;
    image.yoffset = yorig;
    image.smooth = smooth;
    for (int f = 0; f < frames; ++f) {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(frameWidth) * height * 4);
        for (int y = 0; y < height; ++y) {
            std::memcpy(frame.data() + static_cast<std::size_t>(y) * frameWidth * 4,
                        rgba.data() + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(f) * frameWidth) * 4,
                        static_cast<std::size_t>(frameWidth) * 4);
        }
        image.frames.push_back(std::move(frame));
    }
    return detail::sprite_create(std::move(image));
}

bool sprite_exists(Sprite sprite) { return sprites().find(sprite.id) != nullptr; }
void sprite_delete(Sprite sprite) { sprites().erase(sprite.id); }

Sprite sprite_duplicate(Sprite sprite) {
    detail::SpriteImage copy = existing(sprite, "sprite_duplicate");
    return detail::sprite_create(std::move(copy));
}

bool sprite_save_strip(Sprite sprite, const std::string& path) {
    const detail::SpriteImage& image = existing(sprite, "sprite_save_strip");
    int frames = static_cast<int>(image.frames.size());
    int width = image.width * frames;
    if (width == 0 || image.height == 0) {
        return false;
    }
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(width) * image.height * 4);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < image.height; ++y) {
            std::memcpy(strip.data() + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(f) * image.width) * 4,
                        image.frames[f].data() + static_cast<std::size_t>(y) * image.width * 4,
                        static_cast<std::size_t>(image.width) * 4);
        }
    }
    std::vector<std::uint8_t> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, width, image.height, 4, strip.data(), width * 4) == 0) {
        return false;
    }
    return detail::write_file(path, png.data(), png.size());
}

int sprite_get_width(Sprite sprite) { return existing(sprite, "sprite_get_width").width; }
int sprite_get_height(Sprite sprite) { return existing(sprite, "sprite_get_height").height; }
int sprite_get_xoffset(Sprite sprite) { return existing(sprite, "sprite_get_xoffset").xoffset; }
int sprite_get_yoffset(Sprite sprite) { return existing(sprite, "sprite_get_yoffset").yoffset; }
int sprite_get_number(Sprite sprite) {
    return static_cast<int>(existing(sprite, "sprite_get_number").frames.size());
}

namespace detail {

const SpriteImage* sprite_image(Sprite sprite) { return sprites().find(sprite.id); }
SpriteImage* sprite_image_mutable(Sprite sprite) { return sprites().find(sprite.id); }

Sprite sprite_create(SpriteImage image) {
    if (image.width < 0 || image.height < 0) {
        throw Error("sprite_create: negative size " + std::to_string(image.width) + " x " + std::to_string(image.height));
    }
    std::size_t expected = static_cast<std::size_t>(image.width) * image.height * 4;
    for (const auto& frame : image.frames) {
        if (frame.size() != expected) {
            throw Error("sprite_create: a frame holds " + std::to_string(frame.size()) + " bytes, not " +
                        std::to_string(expected) + " for " + std::to_string(image.width) + " x " +
                        std::to_string(image.height));
        }
    }
    image.textures.assign(image.frames.size(), nullptr);
    return Sprite(sprites().add(std::move(image)));
}

} // namespace detail

} // namespace gm
