#pragma once

#include <cstdint>
#include <string>

#include "engine/core/handle.hpp"

namespace gm {

// A TrueType font rasterised at one size. Fonts of the asset manifest are
// reached by their asset index (Font(0), Font(1), ...); none (-1) is the
// engine's default font, which always exists.
using Font = Handle<struct FontTag>;

inline constexpr int fa_left = 0;
inline constexpr int fa_center = 1;
inline constexpr int fa_right = 2;
inline constexpr int fa_top = 0;
inline constexpr int fa_middle = 1;
inline constexpr int fa_bottom = 2;

// Loads `path` at `size` pixels with the characters first..last (codes
// 32..127 when both are 0 or the range is empty). A none handle when the
// file cannot be read as a font. bold and italic pick nothing: give the file
// of that face. The glyphs go into one atlas 512 pixels wide, or as wide as its
// widest glyph; one wider or higher than the device's largest texture size is a gm::Error (at font_add with a
// context, else at the first draw).
Font font_add(const std::string& path, double size, bool bold, bool italic, int first, int last);
// Deleting a font that does not exist does nothing; the default font and
// asset fonts cannot be deleted.
void font_delete(Font font);
bool font_exists(Font font);

// A font that does not exist is a gm::Error.
void draw_set_font(Font font);
Font draw_get_font();
void draw_set_halign(int halign);
void draw_set_valign(int valign);
int draw_get_halign();
int draw_get_valign();

// Text at (x, y) by the alignment, lines broken at "\n", each line aligned
// on its own; in the draw colour and alpha, through the current shader.
void draw_text(double x, double y, const std::string& text);
// Corner colours top left, top right, bottom right, bottom left over the
// whole text's box.
void draw_text_colour(double x, double y, const std::string& text, double c1, double c2, double c3, double c4,
                      double alpha);
void draw_text_color(double x, double y, const std::string& text, double c1, double c2, double c3, double c4,
                     double alpha);
// `separation` between line tops (-1: the font's), lines wrapped at spaces
// to `width` pixels (-1: no wrapping).
void draw_text_ext(double x, double y, const std::string& text, double separation, double width);

// The widest line's advance, and the line count times the line height, in
// pixels of the current font.
double string_width(const std::string& text);
double string_height(const std::string& text);
double string_width_ext(const std::string& text, double separation, double width);
double string_height_ext(const std::string& text, double separation, double width);

} // namespace gm
