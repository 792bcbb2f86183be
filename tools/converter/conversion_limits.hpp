#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bounds on what a converted file may ask of the converter, so that a
// hostile source file is refused by name before anything is allocated.

namespace qirno_converter {

// The longest animation the converter samples, in seconds.
inline constexpr double max_animation_seconds = 3600;
// The most frames times nodes one animation may hold (each node of a frame
// takes eight doubles): 256 MiB of frames.
inline constexpr std::size_t max_animation_node_frames = std::size_t(1) << 22;

// The number of frames of an animation of `seconds` sampled at `rate`
// frames per second, both ends included, for a model of `nodeCount` nodes.
// Throws a QIRNO_Exception naming the value for a rate outside 1 to 1000,
// and one naming `name` and the value for a duration that is not finite,
// below 0 or longer than max_animation_seconds, or for frames times nodes
// past max_animation_node_frames.
std::size_t animation_frame_count(const std::string& name, double seconds, double rate, std::size_t nodeCount);

// A colour component (nominally 0 to 1) as a byte: values outside clamp to
// 0 or 255, NaN gives 0.
std::uint8_t colour_byte(float component);

} // namespace qirno_converter
