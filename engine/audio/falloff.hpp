#pragma once

namespace gm::detail {

// The gain a positioned voice gets from its distance `distance` to the
// listener under falloff `model` (audio_falloff_*), with the voice's
// reference distance, maximum distance and factor, limited to [0, 1] as
// every voice's gain is; the formulas are those of audio.hpp. Where a
// formula has no value (a reference distance of 0 in the inverse and
// exponent models, a maximum equal to the reference in the linear ones) the
// gain is 1, as the output then applies no falloff either.
double audio_falloff_gain(int model, double distance, double ref, double max, double factor);

} // namespace gm::detail
