#pragma once

#include <cstdint>
#include <string>

#include "engine/core/buffer.hpp"
#include "engine/core/handle.hpp"
#include "engine/gpu/texture.hpp"

namespace gm {

// An offscreen RGBA8 render target with a depth-stencil buffer, row 0 on
// top. Its content is undefined until cleared. A pixel written as k / 255
// reads back as exactly k.
using Surface = Handle<struct SurfaceTag>;

// The engine's "no instance / no surface" value.
inline constexpr std::int64_t noone = -4;

// Sizes below 1 become 1; a size past the device's largest texture size is a
// gm::Error. Needs a context.
Surface surface_create(int width, int height);
bool surface_exists(Surface surface);
// Freeing a surface that does not exist does nothing. Freeing a current
// target (one set and not reset, or the one draws fall back to) or the
// application surface is a gm::Error.
void surface_free(Surface surface);
// Keeps the id; the sizes are truncated, and a size equal to the current one
// does nothing. The content is undefined afterwards. A size past the device's
// largest texture size, and NaN, an infinity or a size below 1, are a
// gm::Error and leave the surface as it was.
void surface_resize(Surface surface, double width, double height);
int surface_get_width(Surface surface);
int surface_get_height(Surface surface);
Texture surface_get_texture(Surface surface);

// Draws go to `surface` until the matching surface_reset_target. Each target
// gets a 2D view of its size, (0, 0) at the top left, one unit a pixel; the
// caller's view and projection come back at the reset. Returns false (and
// changes nothing) for a surface that does not exist.
bool surface_set_target(Surface surface);
// False when no target was set.
bool surface_reset_target();
// The current target, none for the back buffer.
Surface surface_get_target();

// The pixel as red + green * 256 + blue * 65536 (surface_getpixel), or with
// alpha * 16777216 added (surface_getpixel_ext). Coordinates are truncated;
// a pixel outside the surface, or a surface that does not exist, reads 0.
std::int64_t surface_getpixel(Surface surface, double x, double y);
std::int64_t surface_getpixel_ext(Surface surface, double x, double y);
// Writes the surface's pixels into `buffer` from byte `offset`: rows from the
// top, each left to right, 4 bytes R, G, B, A a pixel. The buffer must hold
// them (a gm::Error otherwise).
void buffer_get_surface(Buffer buffer, Surface surface, std::int64_t offset);
// A PNG of the surface; false on failure, with the old file left as it was.
bool surface_save(Surface surface, const std::string& path);
// Copies a rectangle of a surface into a new sprite (pixels exact).
// `removeback` clears every pixel of the bottom-left pixel's colour.
Sprite sprite_create_from_surface(Surface surface, int x, int y, int width, int height, bool removeback = false,
                                  bool smooth = false, int xorig = 0, int yorig = 0);

// The surface the game's Draw events render into, made at start-up at the
// window's size.
Surface application_surface();
// Whether Draw events render into the application surface (else straight
// into the back buffer), and whether the engine draws it to the back buffer
// after them.
void application_surface_enable(bool enable);
void application_surface_draw_enable(bool enable);
bool application_surface_is_enabled();
bool application_surface_is_draw_enabled();
// Draws the application surface over the whole back buffer, when it is
// enabled for drawing: what a game's own loop does after its frame.
void application_surface_composite();

namespace detail {

// Frees a surface behind its owner's back, as a lost device does.
void surface_mark_lost(Surface surface);
// Sets the target at the bottom of the stack, where draws go when no surface
// is set: the back buffer (none) or a surface (the application surface
// during Draw events).
void surface_set_base_target(Surface surface);

} // namespace detail

} // namespace gm
