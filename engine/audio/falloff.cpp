/*
 * Turns a distance into a gain by clamping it where the model asks, applying the model's formula
 * and limiting the result.
 */
#include "engine/audio/falloff.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.hpp"

namespace gm::detail {

double audio_falloff_gain(int model, double distance, double ref, double max, double factor) {
    const bool clamped = model == audio_falloff_inverse_distance_clamped ||
                         model == audio_falloff_linear_distance_clamped ||
                         model == audio_falloff_exponent_distance_clamped;
    // The maximum is applied last, so it wins when it is below the reference.
    double d = distance;
    if (clamped)
        d = std::min(std::max(d, ref), max);
    double gain = 1.0;
    switch (model) {
    case audio_falloff_inverse_distance:
    case audio_falloff_inverse_distance_clamped:
        // With ref 100, factor 1 and d 300 this gives 100 / 300, a third.
        if (ref > 0.0)
            gain = ref / (ref + factor * (d - ref));
        break;
    case audio_falloff_linear_distance:
    case audio_falloff_linear_distance_clamped:
        // With ref 100, max 300, factor 1 and d 200 this gives 0.5.
        if (max != ref)
            gain = 1.0 - factor * (d - ref) / (max - ref);
        break;
    case audio_falloff_exponent_distance:
    case audio_falloff_exponent_distance_clamped:
        if (ref > 0.0 && d > 0.0)
            gain = std::pow(d / ref, -factor);
        break;
    default: break;
    }
    if (!(gain > 0.0)) // also NaN
        return 0.0;
    return std::min(gain, 1.0);
}

} // namespace gm::detail
