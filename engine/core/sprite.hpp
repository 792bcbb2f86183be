#pragma once

// The CPU side of sprites: decoded images with their origin. The graphics
// layer makes GPU textures from the pixels and attaches them here.

#include "engine/core/handle.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gm {

using Sprite = Handle<struct SpriteTag>;

// Loads a PNG, GIF or JPEG (first frame of a GIF). The image is a strip of
// imgnum frames side by side (imgnum <= 1: one frame); a width that does not
// divide drops the rightmost columns. removeback makes every pixel of the
// colour of the bottom-left pixel transparent. smooth is kept for the
// graphics layer. A none handle when the file is missing or cannot be decoded.
Sprite sprite_add(const std::string& path, int imgnum, bool removeback, bool smooth, int xorig, int yorig);
bool sprite_exists(Sprite sprite);
// Deleting a sprite that does not exist does nothing.
void sprite_delete(Sprite sprite);
// A new sprite with the same frames and origin (no GPU textures yet).
Sprite sprite_duplicate(Sprite sprite);
// Writes all frames side by side into a PNG; false on failure, with the old
// file left as it was.
bool sprite_save_strip(Sprite sprite, const std::string& path);
// Size of one frame in pixels, the origin, and the frame count. A sprite
// that does not exist is a gm::Error.
int sprite_get_width(Sprite sprite);
int sprite_get_height(Sprite sprite);
int sprite_get_xoffset(Sprite sprite);
int sprite_get_yoffset(Sprite sprite);
int sprite_get_number(Sprite sprite);

namespace detail {

// One sprite's frames. Pixels are RGBA8, rows top first, width * height * 4
// bytes per frame.
struct SpriteImage {
    int width = 0;
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    bool smooth = false;
    std::vector<std::vector<std::uint8_t>> frames;
    // One slot per frame for the graphics layer's texture, empty until it
    // makes one; the engine core never looks inside.
    std::vector<std::shared_ptr<void>> textures;
};

// Null when the sprite does not exist.
const SpriteImage* sprite_image(Sprite sprite);
SpriteImage* sprite_image_mutable(Sprite sprite);
// Registers a sprite made elsewhere (from a surface, from baked colours).
// Frames must each hold width * height * 4 bytes (a gm::Error otherwise);
// the texture slots are made empty, one per frame.
Sprite sprite_create(SpriteImage image);
// Makes every pixel of the bottom-left pixel's colour transparent: the
// engine's "remove background" of sprites made from images or surfaces.
// `rgba` holds width x height pixels, row 0 on top.
void sprite_remove_background(std::vector<std::uint8_t>& rgba, int width, int height);

} // namespace detail

} // namespace gm
