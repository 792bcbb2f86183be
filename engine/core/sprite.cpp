/*
 * Creates, copies, saves and measures sprites, which live in the core state's pool with one RGBA
 * buffer per frame. Loading a file and duplicating both end in sprite_create, which checks the
 * sizes before the pool takes the image. A file that cannot be read or decoded gives a default
 * Sprite, while the getters, duplicate and save go through existing(), which throws gm::Error for
 * a handle that names nothing. Loading cuts a strip into frames, and sprite_save_strip lays them
 * side by side again.
 */
#include "engine/core/sprite.hpp"

#include "engine/core/asset_files.hpp"
#include "engine/core/core_state.hpp"
#include "engine/core/error.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/image_codec.hpp"

#include <cstring>
#include <new>

namespace gm {

namespace {

detail::Pool<detail::SpriteImage>& sprites() { return detail::core_state().sprites; }

// The reference points into the pool and holds until that sprite is erased.
const detail::SpriteImage& existing(Sprite sprite, const char* function) { return sprites().get(sprite.id, function); }

} // namespace

namespace detail {

void sprite_remove_background(std::vector<std::uint8_t>& rgba, int width, int height) {
    // The key colour is the first pixel of the last row, so the image must have at least one
    // pixel.
    const std::uint8_t* key = rgba.data() + static_cast<std::size_t>(height - 1) * width * 4;
    const std::uint8_t r = key[0], g = key[1], b = key[2];
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // Only exact matches of the three colour bytes turn transparent; the pixel's old alpha
        // plays no part, and its colour stays.
        if (rgba[i] == r && rgba[i + 1] == g && rgba[i + 2] == b) {
            rgba[i + 3] = 0;
        }
    }
}

} // namespace detail

namespace {

Sprite sprite_from_file(const std::string& path, int imgnum, bool removeback, bool smooth, int xorig, int yorig) {
    std::vector<std::uint8_t> file;
    detail::RgbaImage decoded;
    if (!detail::read_file_within(path, file, detail::asset_media_bytes_max) || !detail::image_decode(file, decoded)) {
        return Sprite();
    }
    const int width = decoded.width, height = decoded.height;
    std::vector<std::uint8_t>& rgba = decoded.pixels;

    int frames = imgnum > 1 ? imgnum : 1;
    // Columns left over by the division are dropped: a strip 100 wide with 3 frames gives frames
    // of 33, and the last column is lost.
    int frameWidth = width / frames;
    // More frames were asked for than the image has columns.
    if (frameWidth == 0) {
        return Sprite();
    }
    // Done before the cut, so one key colour taken from the whole strip applies to all frames.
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
            // Rows are copied one by one because a frame's rows are not adjacent in the strip.
            // With width 100 and frames of 33, row 2 of frame 1 starts at pixel 2 * 100 + 33 =
            // 233, byte 932.
            std::memcpy(frame.data() + static_cast<std::size_t>(y) * frameWidth * 4,
                        rgba.data() +
                            (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(f) * frameWidth) * 4,
                        static_cast<std::size_t>(frameWidth) * 4);
        }
        image.frames.push_back(std::move(frame));
    }
    return detail::sprite_create(std::move(image));
}

} // namespace

Sprite sprite_add(const std::string& path, int imgnum, bool removeback, bool smooth, int xorig, int yorig) {
    // an image whose pixels memory cannot hold is one that cannot be loaded
    try {
        return sprite_from_file(path, imgnum, removeback, smooth, xorig, yorig);
    } catch (const std::bad_alloc&) {
        return Sprite();
    }
}

bool sprite_exists(Sprite sprite) { return detail::exists_if_alive(&detail::CoreState::sprites, sprite.id); }

void sprite_delete(Sprite sprite) { detail::erase_if_alive(&detail::CoreState::sprites, sprite.id); }

Sprite sprite_duplicate(Sprite sprite) {
    // A full copy of the image; sprite_create then resets its texture entries, so the duplicate
    // does not share the original's.
    detail::SpriteImage copy = existing(sprite, "sprite_duplicate");
    return detail::sprite_create(std::move(copy));
}

bool sprite_save_strip(Sprite sprite, const std::string& path) {
    const detail::SpriteImage& image = existing(sprite, "sprite_save_strip");
    int frames = static_cast<int>(image.frames.size());
    int width = image.width * frames;
    // A sprite without frames also ends here, since its strip width is 0.
    if (width == 0 || image.height == 0) {
        return false;
    }
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(width) * image.height * 4);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < image.height; ++y) {
            std::memcpy(strip.data() +
                            (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(f) * image.width) * 4,
                        image.frames[f].data() + static_cast<std::size_t>(y) * image.width * 4,
                        static_cast<std::size_t>(image.width) * 4);
        }
    }
    const std::vector<std::uint8_t> png = detail::image_encode_png(width, image.height, strip.data());
    // An empty result from the encoder counts as a failed save, and nothing is written.
    return !png.empty() && detail::write_file(path, png.data(), png.size());
}

int sprite_get_width(Sprite sprite) { return existing(sprite, "sprite_get_width").width; }
int sprite_get_height(Sprite sprite) { return existing(sprite, "sprite_get_height").height; }
int sprite_get_xoffset(Sprite sprite) { return existing(sprite, "sprite_get_xoffset").xoffset; }
int sprite_get_yoffset(Sprite sprite) { return existing(sprite, "sprite_get_yoffset").yoffset; }
int sprite_get_number(Sprite sprite) { return static_cast<int>(existing(sprite, "sprite_get_number").frames.size()); }

namespace detail {

const SpriteImage* sprite_image(Sprite sprite) { return sprite_image_mutable(sprite); }

SpriteImage* sprite_image_mutable(Sprite sprite) { return find_if_alive(&CoreState::sprites, sprite.id); }

Sprite sprite_create(SpriteImage image) {
    // Checked before the cast below, which would turn a negative size into a huge unsigned one.
    if (image.width < 0 || image.height < 0) {
        throw Error("sprite_create: negative size " + std::to_string(image.width) + " x " +
                    std::to_string(image.height));
    }
    // Four bytes per pixel: a 33 x 20 frame must hold exactly 2640. The copy loop in
    // sprite_save_strip relies on this when it reads whole rows.
    std::size_t expected = static_cast<std::size_t>(image.width) * image.height * 4;
    for (const auto& frame : image.frames) {
        if (frame.size() != expected) {
            throw Error("sprite_create: a frame holds " + std::to_string(frame.size()) + " bytes, not " +
                        std::to_string(expected) + " for " + std::to_string(image.width) + " x " +
                        std::to_string(image.height));
        }
    }
    // One null entry per frame, replacing whatever the caller's image carried, so the two lists
    // start out equally long.
    image.textures.assign(image.frames.size(), nullptr);
    return Sprite(sprites().add(std::move(image)));
}

} // namespace detail

} // namespace gm
