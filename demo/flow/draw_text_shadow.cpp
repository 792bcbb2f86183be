/*
 * Draws a string twice, the shadow first so that the text covers it; the number overload converts
 * its value and goes through the string one, so both look alike.
 */
#include "demo/flow/draw_text_shadow.hpp"

#include "engine/gm.hpp"

namespace demo {

void DrawTextShadow(double x, double y, const std::string& text, double textColor, double shadowColor, double alpha) {
    gm::draw_text_color(x + 2, y + 2, text, shadowColor, shadowColor, shadowColor, shadowColor, alpha);
    gm::draw_text_color(x, y, text, textColor, textColor, textColor, textColor, alpha);
}

void DrawTextShadow(double x, double y, double value, double textColor, double shadowColor, double alpha) {
    DrawTextShadow(x, y, gm::string(value), textColor, shadowColor, alpha);
}

} // namespace demo
