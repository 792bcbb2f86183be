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
    // a long frame (the first one after a room's set-up) lands on the target
    // instead of past it
    return gm::lerp(from, to, gm::clamp(factor * frames, 0.0, 1.0));
}
