#pragma once

#include <concepts>
#include <vector>

namespace qirno::detail {

// A type with the real members Red, Green, Blue and Alpha.
template <class C>
concept HasChannels = requires(const C& c) {
    { c.Red } -> std::convertible_to<double>;
    { c.Green } -> std::convertible_to<double>;
    { c.Blue } -> std::convertible_to<double>;
    { c.Alpha } -> std::convertible_to<double>;
};

} // namespace qirno::detail

// A colour: red, green and blue on the engine's 0-255 scale, alpha 0-1. A
// plain value; no method clamps, rounds or checks the channels, which only
// the conversions to constants, HSV and RGBM interpret. Engine colour
// constants are 0xBBGGRR, hexadecimal colours 0xRRGGBB.
class QIRNO_Color {
public:
    double Red = 255.0;
    double Green = 255.0;
    double Blue = 255.0;
    double Alpha = 1.0;

    // Opaque white.
    constexpr QIRNO_Color() = default;
    // Channels as given, white and opaque for those left out. Explicit: an
    // engine colour constant (gm::c_red) is one number too, and would
    // otherwise pass as a red channel with white around it; FromConstant and
    // FromHex read those.
    explicit constexpr QIRNO_Color(double red, double green = 255.0, double blue = 255.0, double alpha = 1.0)
        : Red(red), Green(green), Blue(blue), Alpha(alpha) {}

    // Writes the four channels into dest; returns this colour, not dest.
    template <qirno::detail::HasChannels C>
    const QIRNO_Color& Copy(C& dest) const {
        dest.Red = Red;
        dest.Green = Green;
        dest.Blue = Blue;
        dest.Alpha = Alpha;
        return *this;
    }
    template <qirno::detail::HasChannels C>
    QIRNO_Color& Copy(C& dest) {
        static_cast<const QIRNO_Color&>(*this).Copy(dest);
        return *this;
    }

    QIRNO_Color Clone() const { return *this; }

    // Red, green and blue from an engine colour constant; alpha stays.
    QIRNO_Color& FromConstant(double color);
    QIRNO_Color& FromRGBA(double red, double green, double blue, double alpha = 1.0);
    // Red, green and blue from 0xRRGGBB; alpha becomes 1.
    QIRNO_Color& FromHex(double hex);
    // Hue, saturation and value on the engine's 0-255 scale (hue 255 is a
    // full turn), through the engine's make_color_hsv; alpha becomes 1.
    QIRNO_Color& FromHSV(double hue, double saturation, double value);

    // All four channels mixed linearly; the factor is not clamped and the
    // result is not rounded. Neither colour changes.
    template <qirno::detail::HasChannels C>
    QIRNO_Color Mix(const C& color, double factor) const {
        auto mix = [factor](double a, double b) { return factor * (b - a) + a; };
        return QIRNO_Color(mix(Red, color.Red), mix(Green, color.Green), mix(Blue, color.Blue),
                           mix(Alpha, color.Alpha));
    }

    // The engine colour constant of the channels truncated toward zero, in
    // 32-bit arithmetic without masking: a channel beyond 255 spills into
    // its neighbour's byte.
    double ToConstant() const;

    // Hue, saturation and value of ToConstant() on the 0-255 scale, written
    // into array from index on (the caller's array, grown with zeros where
    // needed, and returned); without an array, into a new one of 3 zeros.
    std::vector<double>& ToHSV(std::vector<double>& array, double index = 0.0) const;
    std::vector<double> ToHSV(double index = 0.0) const;

    // RGBM with a range of 6 (1530 = 6 * 255): red, green and blue divided by
    // the multiplier, then the multiplier, a multiple of 1/255 of at least
    // 1/255. Alpha is not encoded. Destinations as for ToHSV, 4 entries.
    std::vector<double>& ToRGBM(std::vector<double>& array, double index = 0.0) const;
    std::vector<double> ToRGBM(double index = 0.0) const;
};
