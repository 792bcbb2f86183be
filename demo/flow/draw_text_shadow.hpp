#pragma once

// The game's text: a shadow 2 pixels right and down, then the text over it,
// both with the same alpha, in the current font and alignment.

#include <string>

#include "engine/gm.hpp"

namespace demo {

void DrawTextShadow(double x, double y, const std::string& text, double textColor = gm::c_white,
                    double shadowColor = gm::c_black, double alpha = 1.0);
// A number is drawn in the engine's text form (whole numbers without
// decimals).
void DrawTextShadow(double x, double y, double value, double textColor = gm::c_white, double shadowColor = gm::c_black,
                    double alpha = 1.0);

} // namespace demo
