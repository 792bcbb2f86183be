/*
 * Converts colours between channel values, engine colour constants, hexadecimal numbers, HSV and
 * RGBM. The From methods overwrite the object and return it for chaining, while the To methods
 * leave it unchanged. The array forms share one checked writer, and the forms without an array
 * pass it a zeroed one of the right length.
 */
#include "qirno/math/color.hpp"

#include "engine/core/math.hpp"
#include "qirno/math/real_array.hpp"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

// A hexadecimal colour as the 64-bit integer that the engine's bit operators
// see. Values no integer can hold read as 0 rather than overflowing.
std::int64_t whole(double x) {
    // Casting NaN, infinity or a value beyond 64 bits is undefined, and the limit lies just under
    // 2^63, about 9.22e18.
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18) {
        return 0;
    }
    return static_cast<std::int64_t>(x);
}

std::array<double, 3> hsv_of(const QIRNO_Color& c) {
    const double constant = c.ToConstant();
    return {gm::color_get_hue(constant), gm::color_get_saturation(constant), gm::color_get_value(constant)};
}

// Red 255 alone gives 255 / 1530 = 0.1667, m = ceil(42.5) / 255 = 43 / 255, and a stored red of
// about 0.988. Channels above 1530 are capped.
std::array<double, 4> rgbm_of(const QIRNO_Color& c) {
    const double r = gm::min(c.Red / 1530.0, 1.0);
    const double g = gm::min(c.Green / 1530.0, 1.0);
    const double b = gm::min(c.Blue / 1530.0, 1.0);
    // The tiny floor keeps black from dividing by zero: m then rounds up to 1 / 255.
    double m = gm::clamp(gm::max(r, g, b, 0.000001), 0.0, 1.0);
    // Rounding up, not to nearest, keeps m at least as large as every channel, so no quotient
    // exceeds 1.
    m = gm::ceil(m * 255.0) / 255.0;
    return {r / m, g / m, b / m, m};
}

} // namespace

// Alpha keeps its old value here, unlike in FromHex and FromHSV, which set it to 1.
QIRNO_Color& QIRNO_Color::FromConstant(double color) {
    Red = gm::color_get_red(color);
    Green = gm::color_get_green(color);
    Blue = gm::color_get_blue(color);
    return *this;
}

QIRNO_Color& QIRNO_Color::FromRGBA(double red, double green, double blue, double alpha) {
    Red = red;
    Green = green;
    Blue = blue;
    Alpha = alpha;
    return *this;
}

QIRNO_Color& QIRNO_Color::FromHex(double hex) {
    // 0xFF8000 gives 255, 128 and 0; bits above the lowest 24 are ignored.
    const auto bits = static_cast<std::uint64_t>(whole(hex));
    Red = static_cast<double>((bits >> 16) & 0xFF);
    Green = static_cast<double>((bits >> 8) & 0xFF);
    Blue = static_cast<double>(bits & 0xFF);
    Alpha = 1.0;
    return *this;
}

QIRNO_Color& QIRNO_Color::FromHSV(double hue, double saturation, double value) {
    FromConstant(gm::make_color_hsv(hue, saturation, value));
    Alpha = 1.0;
    return *this;
}

double QIRNO_Color::ToConstant() const { return gm::make_color_rgb(Red, Green, Blue); }

std::vector<double>& QIRNO_Color::ToHSV(std::vector<double>& array, double index) const {
    return qirno::detail::array_write(array, index, hsv_of(*this), "ToHSV");
}

std::vector<double> QIRNO_Color::ToHSV(double index) const {
    std::vector<double> array(3, 0.0);
    ToHSV(array, index);
    return array;
}

std::vector<double>& QIRNO_Color::ToRGBM(std::vector<double>& array, double index) const {
    return qirno::detail::array_write(array, index, rgbm_of(*this), "ToRGBM");
}

std::vector<double> QIRNO_Color::ToRGBM(double index) const {
    std::vector<double> array(4, 0.0);
    ToRGBM(array, index);
    return array;
}
