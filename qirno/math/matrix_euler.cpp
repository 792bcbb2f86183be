#include "qirno/math/matrix.hpp"

#include "engine/core/math.hpp"
#include "qirno/math/real_array.hpp"

#include <cmath>
#include <numbers>

namespace {

// Degrees in [0, 360): the remainder keeps the sign of its dividend, and
// every angle here lies in [-180, 180].
double wrapped_degrees(double radians) { return std::fmod(360.0 + gm::radtodeg(radians), 360.0); }

} // namespace

std::vector<double>& QIRNO_Matrix::ToEuler(std::vector<double>& angles, double index) const {
    const double t = Raw[6];
    double x;
    double y;
    double z;
    // the engine's tolerant comparisons put X angles within about 0.256
    // degrees of +-90 into the gimbal branches, where Z folds into Y
    if (!gm::real_lt(t, 1.0)) {
        x = -std::numbers::pi / 2.0;
        y = gm::arctan2(-Raw[1], Raw[0]);
        z = 0.0;
    } else if (!gm::real_gt(t, -1.0)) {
        x = std::numbers::pi / 2.0;
        y = -gm::arctan2(-Raw[1], Raw[0]);
        z = 0.0;
    } else {
        x = gm::arcsin(-t);
        y = gm::arctan2(Raw[2], Raw[10]);
        z = gm::arctan2(Raw[4], Raw[5]);
    }
    const std::array<double, 3> degrees{wrapped_degrees(x), wrapped_degrees(y), wrapped_degrees(z)};
    return qirno::detail::array_write(angles, index, degrees, "ToEuler");
}

std::vector<double> QIRNO_Matrix::ToEuler(double index) const {
    std::vector<double> angles(3, 0.0);
    ToEuler(angles, index);
    return angles;
}
