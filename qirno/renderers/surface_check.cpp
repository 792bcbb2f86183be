#include "qirno/renderers/surface_check.hpp"

#include "engine/core/math.hpp"

#include <algorithm>

gm::Surface qirno_surface_check(gm::Surface surface, double width, double height) {
    const double w = std::max(gm::round(width), 1.0);
    const double h = std::max(gm::round(height), 1.0);
    if (gm::surface_exists(surface)) {
        if (gm::surface_get_width(surface) != w || gm::surface_get_height(surface) != h)
            gm::surface_resize(surface, w, h);
        return surface;
    }
    return gm::surface_create(static_cast<int>(w), static_cast<int>(h));
}
