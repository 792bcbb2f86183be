#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/sprite.hpp"

namespace gm {

// A texture a draw can sample: a sprite frame or a surface. Each sprite frame
// is its own texture of exactly its size, so its UVs span 0 to 1. None (-1)
// stands for the engine's null pointer and for undefined.
using Texture = Handle<struct TextureTag>;

// The texture of a sprite frame; the frame number wraps around the frame
// count. A sprite that does not exist is a gm::Error.
Texture sprite_get_texture(Sprite sprite, int frame);
// [left, top, right, bottom, x offset, y offset, width ratio, height ratio]
// of the frame on its texture: always 0, 0, 1, 1, 0, 0, 1, 1.
std::vector<double> sprite_get_uvs(Sprite sprite, int frame);
std::vector<double> texture_get_uvs(Texture texture);
// 1 / width and 1 / height of the texture in pixels; 0 for none or a texture
// whose sprite or surface is gone.
double texture_get_texel_width(Texture texture);
double texture_get_texel_height(Texture texture);
// Pixels; 0 for none or a texture that is gone.
int texture_get_pixel_width(Texture texture);
int texture_get_pixel_height(Texture texture);
bool texture_exists(Texture texture);

// Binds a texture to a stage until the stage is set again. None, or a
// texture that is gone, binds opaque white; stage -1 is ignored.
void texture_set_stage(int stage, Texture texture);
// The texture set on a stage (none when none is).
Texture texture_get_stage(int stage);

// Writes one frame to a PNG; false on failure.
bool sprite_save(Sprite sprite, int frame, const std::string& path);

} // namespace gm
