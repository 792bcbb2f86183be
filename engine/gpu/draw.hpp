#pragma once

#include "engine/core/math.hpp"
#include "engine/core/sprite.hpp"
#include "engine/gpu/surface.hpp"

namespace gm {

// Colours are reals: red + green * 256 + blue * 65536 (the c_* constants of
// engine/core/math.hpp).

// Clears the current target's colour (alpha 1, or `alpha`) and depth, as the
// bytes given, whatever the write masks.
void draw_clear(double colour);
void draw_clear_alpha(double colour, double alpha);

// The colour and alpha of later shape, text and plain sprite draws.
void draw_set_colour(double colour);
void draw_set_color(double colour);
double draw_get_colour();
void draw_set_alpha(double alpha);
double draw_get_alpha();

// Every draw below goes through the current shader when one is set (inputs
// in_Position, in_Colour, in_TextureCoord), the current matrices and GPU
// state, in world units (pixels under a target's 2D view).

// At (x, y) minus the sprite's origin, white with the draw alpha.
void draw_sprite(Sprite sprite, int frame, double x, double y);
// Scaled about the origin, then turned `rotation` degrees counter-clockwise
// on screen, blended with `colour` and `alpha`.
void draw_sprite_ext(Sprite sprite, int frame, double x, double y, double xscale, double yscale, double rotation,
                     double colour, double alpha);
// The frame over the rectangle (x, y, width, height), origin ignored.
void draw_sprite_stretched(Sprite sprite, int frame, double x, double y, double width, double height);
void draw_sprite_stretched_ext(Sprite sprite, int frame, double x, double y, double width, double height, double colour,
                               double alpha);
// The part (left, top, width, height) of the frame, in pixels, at (x, y).
void draw_sprite_part(Sprite sprite, int frame, double left, double top, double width, double height, double x,
                      double y);

// A surface that does not exist draws nothing.
void draw_surface(Surface surface, double x, double y);
void draw_surface_ext(Surface surface, double x, double y, double xscale, double yscale, double rotation, double colour,
                      double alpha);
void draw_surface_stretched(Surface surface, double x, double y, double width, double height);

// One pixel: the pixel whose top-left corner is (x, y) under a 2D view.
void draw_point_colour(double x, double y, double colour);
void draw_point_color(double x, double y, double colour);
void draw_line(double x1, double y1, double x2, double y2);
void draw_line_colour(double x1, double y1, double x2, double y2, double colour1, double colour2);
void draw_line_color(double x1, double y1, double x2, double y2, double colour1, double colour2);
// Filled, the rectangle covers the pixels from x1 up to but not including
// x2 (and y likewise); outlined, the pixels along its edges.
void draw_rectangle(double x1, double y1, double x2, double y2, bool outline);
// Corner colours top left, top right, bottom right, bottom left.
void draw_rectangle_colour(double x1, double y1, double x2, double y2, double c1, double c2, double c3, double c4,
                           bool outline);
void draw_rectangle_color(double x1, double y1, double x2, double y2, double c1, double c2, double c3, double c4,
                          bool outline);

} // namespace gm
