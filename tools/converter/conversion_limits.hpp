#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bounds on what a converted file may ask of the converter, so that a
// hostile source file is refused by name before anything is allocated.

namespace qirno_converter {

// The longest animation the converter samples, in seconds.
inline constexpr double animation_seconds_max = 3600;
// The most frames times nodes one animation may hold (each node of a frame
// takes eight doubles): 256 MiB of frames.
inline constexpr std::size_t animation_node_frames_max = std::size_t(1) << 22;

// The most bytes one conversion may write, its model file and its animation
// files together: eight animations of the most node frames each. The limit
// holds for the file, not for each animation, since a source file of a few
// kilobytes may hold any number of animations.
inline constexpr std::size_t conversion_bytes_max = std::size_t(1) << 30;

// The most bytes one conversion may read: the size of its source file,
// checked before the reader holds any of it. Real model files run to
// hundreds of megabytes.
inline constexpr std::uintmax_t conversion_input_bytes_max = std::uintmax_t(1) << 30;

// The most address space the converter program may take: the most it may
// read and write with room for the reader's own copies of both, so that a
// reader that blows a file up fails an allocation rather than the machine.
// Sanitizer builds lift it, since their shadow memory alone is larger.
inline constexpr std::uintmax_t converter_address_space_bytes_max = std::uintmax_t(8) << 30;

// The program's new handler under that bound (or a lower one the system
// sets): throws a std::bad_alloc whose message says that the conversion
// reached it, which the conversion then fails with.
[[noreturn]] void address_space_exhausted();

// The number of frames of an animation of `seconds` sampled at `rate`
// frames per second, both ends included, for a model of `nodeCount` nodes.
// Throws a QIRNO_Exception naming the value for a rate outside 1 to 1000,
// and one naming `name` and the value for a duration that is not finite,
// below 0 or longer than animation_seconds_max, or for frames times nodes
// past animation_node_frames_max.
std::size_t animation_frame_count(const std::string& name, double seconds, double rate, std::size_t nodeCount);

// The most bytes the file of an animation of `frames` frames of `nodeCount`
// nodes takes in parent space: four floats a node a frame, beside a header
// and an empty event block.
std::size_t animation_file_bytes(std::size_t frames, std::size_t nodeCount);

// Throws a QIRNO_Exception naming `input`, `bytes` and the limit when
// `bytes`, all that the conversion of `input` would write, is past
// conversion_bytes_max.
void check_conversion_bytes(const std::string& input, std::size_t bytes);

// Throws a QIRNO_Exception naming `input`, `bytes` and the limit when
// `bytes`, the size of the source file `input`, is past
// conversion_input_bytes_max.
void check_conversion_input_bytes(const std::string& input, std::uintmax_t bytes);

// A colour component (nominally 0 to 1) as a byte: values outside clamp to
// 0 or 255, NaN gives 0.
std::uint8_t colour_byte(float component);

} // namespace qirno_converter
