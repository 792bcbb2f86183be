#include "qirno/renderers/surface_check.hpp"

#include "engine/core/error.hpp"
#include "engine/core/math.hpp"
#include "engine/core/value.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double int_largest = 2147483647.0;

} // namespace

gm::Surface qirno_surface_check(gm::Surface surface, double width, double height) {
    // a renderer sized NaN or +inf has no surface to make; refused as the
    // engine refuses such a size, and never converted to an integer. -inf is
    // a negative size, which gives 1.
    const auto unsized = [](double v) { return std::isnan(v) || v == std::numeric_limits<double>::infinity(); };
    if (unsized(width) || unsized(height))
        throw gm::Error("qirno_surface_check: " + gm::string(width) + "x" + gm::string(height) +
                        " is not a surface size: each side must be a number below infinity");
    // past the int range a side is only too large; rounded there (gm::round
    // gives 0 past 2^63) it would become 1
    const auto side = [](double v) { return v > int_largest ? v : std::max(gm::round(v), 1.0); };
    const double w = side(width);
    const double h = side(height);
    if (gm::surface_exists(surface)) {
        if (gm::surface_get_width(surface) != w || gm::surface_get_height(surface) != h)
            gm::surface_resize(surface, w, h);
        return surface;
    }
    // past the int range the engine still names the size as too large
    const auto toInt = [](double v) { return static_cast<int>(std::min(v, int_largest)); };
    return gm::surface_create(toInt(w), toInt(h));
}
