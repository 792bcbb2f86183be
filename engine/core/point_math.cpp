/*
 * Plane geometry in degrees on axes where y points down, hence the negated y terms.
 */
#include "engine/core/point_math.hpp"

#include "engine/core/math.hpp"

#include <cmath>

namespace gm {

double point_distance(double x1, double y1, double x2, double y2) {
    const float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
    return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

double point_direction(double x1, double y1, double x2, double y2) {
    const double d = darctan2(-(y2 - y1), x2 - x1);
    // -0 and the negative half both land in [0, 360)
    return d < 0.0 ? d + 360.0 : (d == 0.0 ? 0.0 : d);
}

double lengthdir_x(double length, double direction) { return length * dcos(direction); }

double lengthdir_y(double length, double direction) { return -length * dsin(direction); }

double angle_difference(double a, double b) {
    // fmod keeps the sign of its dividend, so a negative remainder is lifted by 360: (10, 350)
    // gives -160, then 200, then 20.
    double d = std::fmod(a - b + 180.0, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d - 180.0;
}

} // namespace gm
