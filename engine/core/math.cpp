/*
 * Packs colours into single reals and takes them apart again, converts them to and from hue,
 * saturation and value, forwards powers and logarithms to the standard library, and stores the
 * game speed. Colour inputs pass through truncate_to_int, and colours are built in make_color_rgb,
 * where make_color_hsv and merge_color also end. The shared state is the frame rate in the core
 * state.
 */
#include "engine/core/math.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/error.hpp"

#include <cmath>
#include <string>

namespace gm {

namespace detail {

void throw_nan_argument(const char* function) { throw Error(std::string(function) + ": argument is NaN"); }

void throw_sqrt_argument(double x) { throw Error("sqrt: argument is negative or NaN: " + std::to_string(x)); }

} // namespace detail

double math_get_epsilon() { return math_epsilon; }

// The std:: prefix matters in this group: inside gm, an unqualified exp or log2 would find the
// function being defined and recurse.
double power(double x, double n) { return std::pow(x, n); }
double exp(double x) { return std::exp(x); }
double ln(double x) { return std::log(x); }
double log2(double x) { return std::log2(x); }
double log10(double x) { return std::log10(x); }
double logn(double n, double v) { return std::log(v) / std::log(n); }

namespace {

// Drops the fraction towards zero, so -1.9 gives -1. Converting a double outside the 64-bit range
// is undefined, hence 0 for NaN, infinities and magnitudes above 9.2e18, just under 2^63.
std::int64_t truncate_to_int(double x) {
    if (!std::isfinite(x) || std::fabs(x) > 9.2e18) {
        return 0;
    }
    return static_cast<std::int64_t>(x);
}

// The engine's 32-bit integer arithmetic wraps; do it in unsigned to stay defined.
double wrap_int32(std::int64_t v) {
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

int channel(double colour, int shift) {
    // Shifting as unsigned keeps negative colours well defined: -1 has all bits set and reads 255
    // in each channel.
    return static_cast<int>((static_cast<std::uint64_t>(truncate_to_int(colour)) >> shift) & 0xFF);
}

} // namespace

double make_color_rgb(double r, double g, double b) {
    // Unsigned products wrap instead of overflowing. Components are not masked, so a red of 256
    // carries into green and equals a green of 1.
    std::uint64_t v = static_cast<std::uint64_t>(truncate_to_int(b)) * 65536u +
                      static_cast<std::uint64_t>(truncate_to_int(g)) * 256u +
                      static_cast<std::uint64_t>(truncate_to_int(r));
    return wrap_int32(static_cast<std::int64_t>(v));
}

double color_get_red(double c) { return channel(c, 0); }
double color_get_green(double c) { return channel(c, 8); }
double color_get_blue(double c) { return channel(c, 16); }

double make_color_hsv(double hue, double saturation, double value) {
    // clamp lets NaN through; as 0 it cannot reach the integer sector below
    auto unit = [](double x) { return std::isnan(x) ? 0.0 : clamp(x, 0.0, 255.0) / 255.0; };
    double h = unit(hue) * 6.0;
    double s = unit(saturation);
    double v = unit(value);
    // Hue 255 is a full turn back to red. Left at 6, it would reach the default case with f = 0
    // and give magenta.
    if (h >= 6.0) {
        h = 0.0;
    }
    int sector = static_cast<int>(h);
    double f = h - sector;
    double p = v * (1.0 - s);
    // Within a sector q falls while t rises. Hue 51 at full saturation and value gives h = 1.2,
    // sector 1, q = 0.8, so the colour is (204, 255, 0).
    double q = v * (1.0 - s * f);
    double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    switch (sector) {
    case 0:
        r = v;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    default:
        r = v;
        g = p;
        b = q;
        break;
    }
    // Rounded here because make_color_rgb truncates, and a product just under 204 would become
    // 203.
    return make_color_rgb(std::round(r * 255.0), std::round(g * 255.0), std::round(b * 255.0));
}

namespace {

struct Hsv {
    double h, s, v;
};

Hsv to_hsv(double c) {
    double r = color_get_red(c) / 255.0, g = color_get_green(c) / 255.0, b = color_get_blue(c) / 255.0;
    double mx = std::fmax(r, std::fmax(g, b));
    double mn = std::fmin(r, std::fmin(g, b));
    double d = mx - mn;
    double h = 0.0;
    // Greys have d = 0 and keep hue 0, which also avoids dividing by zero.
    if (d > 0.0) {
        if (mx == r) {
            h = std::fmod((g - b) / d, 6.0);
        } else if (mx == g) {
            h = (b - r) / d + 2.0;
        } else {
            h = (r - g) / d + 4.0;
        }
        // Only the red branch can go negative: magenta gives -1, moved to 5, hue 213.
        if (h < 0.0) {
            h += 6.0;
        }
    }
    return {std::round(h / 6.0 * 255.0), mx > 0.0 ? std::round(d / mx * 255.0) : 0.0, std::round(mx * 255.0)};
}

} // namespace

double color_get_hue(double c) {
    double h = to_hsv(c).h;
    // A hue just short of a full turn rounds to 255, as for (255, 0, 1), and is reported as 0.
    return h >= 255.0 ? 0.0 : h;
}
double color_get_saturation(double c) { return to_hsv(c).s; }
double color_get_value(double c) { return to_hsv(c).v; }

double merge_color(double a, double b, double amount) {
    // Truncates: 0 and 255 mixed by 0.5 give 127.
    auto mix = [amount](double x, double y) { return std::trunc(x + (y - x) * amount); };
    return make_color_rgb(mix(color_get_red(a), color_get_red(b)), mix(color_get_green(a), color_get_green(b)),
                          mix(color_get_blue(a), color_get_blue(b)));
}

double game_get_speed(int type) {
    const double fps = detail::core_state().game_speed_fps;
    return type == gamespeed_microseconds ? 1000000.0 / fps : fps;
}

void game_set_speed(double value, int type) {
    // Always stored as frames per second, so 20000 microseconds is kept as 50.
    detail::core_state().game_speed_fps = type == gamespeed_microseconds ? 1000000.0 / value : value;
}

} // namespace gm
