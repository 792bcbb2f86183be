#include "qirno/core/compare.hpp"

#include "engine/core/math.hpp"

#include <cmath>

bool qirno_cmp(double a, double b) {
    const double epsilon = gm::math_get_epsilon();
    const double scale = gm::max(1.0, std::fabs(a), std::fabs(b));
    const double difference = std::fabs(a - b) - epsilon * scale;
    return gm::real_le(difference, epsilon);
}

double qirno_lerp_delta_time(double from, double to, double factor, double deltaTime) {
    const double frames = deltaTime / gm::game_get_speed(gm::gamespeed_microseconds);
    return gm::lerp(from, to, factor * frames);
}
