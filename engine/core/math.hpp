#pragma once

// The engine's arithmetic builtins, with the engine's exact results: tolerant
// comparison of reals, rounding half to even, snapping trigonometry, and the
// colour builtins. Engine reals are doubles.

#include <cmath>
#include <cstdint>

namespace gm {

// The engine's epsilon for comparing reals; the library never changes it.
inline constexpr double math_epsilon = 0.00001;
double math_get_epsilon();

namespace detail {

// Results below the epsilon in magnitude are exactly 0.
inline double snap(double r) { return std::fabs(r) < math_epsilon ? 0.0 : r; }

// The engine errors of the builtins below, kept out of line so that the
// inline bodies stay small.
[[noreturn]] void throw_nan_argument(const char* function);
[[noreturn]] void throw_sqrt_argument(double x);

// An argument of arcsin or arccos that rounding pushed slightly outside
// [-1, 1] is brought back onto it; NaN is an engine error.
inline double clamp_unit(double x, const char* function) {
    if (std::isnan(x)) {
        throw_nan_argument(function);
    }
    return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
}

inline constexpr double deg_to_rad = 3.14159265358979323846 / 180.0;

} // namespace detail

// Tolerant comparisons: reals that differ by at most the epsilon are equal,
// so a < b only when a is smaller by more than the epsilon. Equal infinities
// compare equal; NaN equals nothing and is ordered against nothing.
inline bool real_eq(double a, double b) { return a == b || std::fabs(a - b) <= math_epsilon; }
inline bool real_ne(double a, double b) { return !real_eq(a, b); }
inline bool real_lt(double a, double b) { return a - b < -math_epsilon; }
inline bool real_le(double a, double b) { return a == b || a - b <= math_epsilon; }
inline bool real_gt(double a, double b) { return a - b > math_epsilon; }
inline bool real_ge(double a, double b) { return a == b || a - b >= -math_epsilon; }

// Rounds halves to the even integer. NaN, infinities and magnitudes above
// 2^63 give 0, as the engine's conversion to a 64-bit integer does.
inline double round(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 9223372036854775808.0) {
        return 0.0;
    }
    const double r = std::nearbyint(x); // the default rounding mode is to nearest even
    return r == 0.0 ? 0.0 : r;
}
inline double floor(double x) { return std::floor(x); }
inline double ceil(double x) { return std::ceil(x); }
// x - trunc(x): keeps the sign of x.
inline double frac(double x) { return x - std::trunc(x); }
// The magnitude; -0 gives 0.
inline double abs(double x) { return std::fabs(x); }
// -1, 0 or 1.
inline double sign(double x) { return x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0); }

// m = lo > v ? lo : v, then hi < m ? hi : m: the upper bound wins where the
// bounds cross, and a NaN bound is ignored.
inline double clamp(double v, double lo, double hi) {
    const double m = lo > v ? lo : v;
    return hi < m ? hi : m;
}
// a + (b - a) * t, t not clamped.
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
// The Euclidean distance between two points, computed in single precision
// as the engine does (about seven significant digits).
inline double point_distance_3d(double x1, double y1, double z1, double x2, double y2, double z2) {
    const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1), dz = static_cast<float>(z2 - z1);
    return static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// From the first value, each later value that is strictly smaller (greater)
// replaces it: a NaN never replaces, and a NaN first stays.
template <class... Rest>
double min(double first, Rest... rest) {
    double m = first;
    ((m = static_cast<double>(rest) < m ? static_cast<double>(rest) : m), ...);
    return m;
}
template <class... Rest>
double max(double first, Rest... rest) {
    double m = first;
    ((m = static_cast<double>(rest) > m ? static_cast<double>(rest) : m), ...);
    return m;
}

// Square root; a NaN or negative argument is an engine error (gm::Error).
inline double sqrt(double x) {
    if (std::isnan(x) || x < 0.0) {
        detail::throw_sqrt_argument(x);
    }
    return std::sqrt(x);
}
inline double sqr(double x) { return x * x; }
double power(double x, double n);
double exp(double x);
double ln(double x);
double log2(double x);
double log10(double x);
// ln(v) / ln(n).
double logn(double n, double v);

// Trigonometry in radians and degrees. Every result whose magnitude is below
// the epsilon is exactly 0. The inverse functions clamp arguments that
// rounding pushed slightly outside [-1, 1]; a NaN argument is an engine error.
inline double sin(double radians) { return detail::snap(std::sin(radians)); }
inline double cos(double radians) { return detail::snap(std::cos(radians)); }
inline double tan(double radians) { return detail::snap(std::tan(radians)); }
// Not an engine builtin: sin(radians) and cos(radians) in one call, for the
// library's paths that need both. glibc's sincos computes each with the code
// of its sin and cos, so the results are bit for bit those two.
inline void sincos(double radians, double& sine, double& cosine) {
    ::sincos(radians, &sine, &cosine);
    sine = detail::snap(sine);
    cosine = detail::snap(cosine);
}
inline double arcsin(double x) { return detail::snap(std::asin(detail::clamp_unit(x, "arcsin"))); }
inline double arccos(double x) { return detail::snap(std::acos(detail::clamp_unit(x, "arccos"))); }
inline double arctan(double x) { return detail::snap(std::atan(x)); }
inline double arctan2(double y, double x) { return detail::snap(std::atan2(y, x)); }
inline double dsin(double degrees) { return detail::snap(std::sin(degrees * detail::deg_to_rad)); }
inline double dcos(double degrees) { return detail::snap(std::cos(degrees * detail::deg_to_rad)); }
inline double dtan(double degrees) { return detail::snap(std::tan(degrees * detail::deg_to_rad)); }
inline double darcsin(double x) {
    return detail::snap(std::asin(detail::clamp_unit(x, "darcsin")) / detail::deg_to_rad);
}
inline double darccos(double x) {
    return detail::snap(std::acos(detail::clamp_unit(x, "darccos")) / detail::deg_to_rad);
}
inline double darctan(double x) { return detail::snap(std::atan(x) / detail::deg_to_rad); }
inline double darctan2(double y, double x) { return detail::snap(std::atan2(y, x) / detail::deg_to_rad); }
inline double degtorad(double degrees) { return degrees * detail::deg_to_rad; }
inline double radtodeg(double radians) { return radians / detail::deg_to_rad; }

// Colours are engine constants 0xBBGGRR held in reals.
// trunc(b) * 65536 + trunc(g) * 256 + trunc(r) in 32-bit integers, not masked.
double make_color_rgb(double red, double green, double blue);
inline double make_colour_rgb(double r, double g, double b) { return make_color_rgb(r, g, b); }
// Hue, saturation and value each on a 0 to 255 scale (hue 255 is a full turn),
// clamped to that range; NaN counts as 0.
double make_color_hsv(double hue, double saturation, double value);
inline double make_colour_hsv(double h, double s, double v) { return make_color_hsv(h, s, v); }
double color_get_red(double colour);
double color_get_green(double colour);
double color_get_blue(double colour);
double color_get_hue(double colour);
double color_get_saturation(double colour);
double color_get_value(double colour);
inline double colour_get_red(double c) { return color_get_red(c); }
inline double colour_get_green(double c) { return color_get_green(c); }
inline double colour_get_blue(double c) { return color_get_blue(c); }
inline double colour_get_hue(double c) { return color_get_hue(c); }
inline double colour_get_saturation(double c) { return color_get_saturation(c); }
inline double colour_get_value(double c) { return color_get_value(c); }
// Mixes two colours channel by channel, amount 0 gives the first.
double merge_color(double a, double b, double amount);
inline double merge_colour(double a, double b, double amount) { return merge_color(a, b, amount); }

inline constexpr double c_white = 16777215;
inline constexpr double c_black = 0;
inline constexpr double c_red = 255;
inline constexpr double c_green = 32768;
inline constexpr double c_lime = 65280;
inline constexpr double c_blue = 16711680;
inline constexpr double c_yellow = 65535;
inline constexpr double c_gray = 8421504;
inline constexpr double c_grey = 8421504;
inline constexpr double c_dkgray = 4210752;
inline constexpr double c_ltgray = 12632256;
inline constexpr double c_silver = 12632256;
inline constexpr double c_orange = 4235519;
inline constexpr double c_aqua = 16776960;
inline constexpr double c_fuchsia = 16711935;

// The game's target speed. gamespeed_fps gives frames per second,
// gamespeed_microseconds the length of one frame in microseconds.
inline constexpr int gamespeed_fps = 0;
inline constexpr int gamespeed_microseconds = 1;
double game_get_speed(int type);
void game_set_speed(double value, int type);

} // namespace gm
