/*
 * Refuses a conversion whose sampling rate, duration, frame count or byte totals pass fixed
 * bounds, by throwing an exception that carries the offending value. The checks keep no state and
 * open no file; callers pass in the numbers. Counts should pass animation_frame_count before they
 * reach animation_file_bytes, which multiplies without an overflow check of its own.
 */
#include "tools/converter/conversion_limits.hpp"

#include "qirno/core/exception.hpp"

#include <cmath>
#include <new>
#include <sstream>

namespace qirno_converter {

namespace {

std::string number(double value) {
    std::ostringstream out;
    // Seventeen digits tell any two doubles apart; at the default six, 3600.0001 would print as
    // 3600, the very bound it passed.
    out.precision(17);
    out << value;
    return out.str();
}

// Its message is made before memory runs out.
class AddressSpaceExhausted : public std::bad_alloc {
public:
    const char* what() const noexcept override {
        return "out of memory: the conversion reached the bound on the converter program's address space "
               "(at most 8 GiB)";
    }
};

static_assert(converter_address_space_bytes_max == std::uintmax_t(8) << 30, "the message names the bound");

} // namespace

// operator new calls its handler again whenever it returns, so a handler that frees nothing must
// not return.
void address_space_exhausted() { throw AddressSpaceExhausted(); }

// One second at rate 30 gives ceil(30 - 1e-9) + 1 = 31 frames, and zero seconds gives 1. The 1e-9
// keeps a product that rounding pushed just past a whole number from adding a frame.
std::size_t animation_frame_count(const std::string& name, double seconds, double rate, std::size_t nodeCount) {
    if (!(rate >= 1 && rate <= 1000))
        throw QIRNO_Exception("Sampling rate " + number(rate) + " lies outside 1 to 1000 frames per second");
    // the negated test also catches NaN
    if (!(seconds >= 0 && seconds <= animation_seconds_max))
        throw QIRNO_Exception("Animation \"" + name + "\" lasts " + number(seconds) + " s, outside 0 to " +
                              number(animation_seconds_max) + " s");
    // within both bounds the product lies far inside the range of size_t
    const auto frames = static_cast<std::size_t>(std::ceil(seconds * rate - 1e-9)) + 1;
    // A model without nodes counts as one, which keeps the divisor below above zero.
    const std::size_t nodes = nodeCount > 0 ? nodeCount : 1;
    // Dividing the bound cannot overflow as frames * nodes could: 100 nodes allow 4194304 / 100 =
    // 41943 frames.
    if (frames > animation_node_frames_max / nodes)
        throw QIRNO_Exception("Animation \"" + name + "\" needs " + std::to_string(frames) + " frames of " +
                              std::to_string(nodes) + " nodes, more than " + std::to_string(animation_node_frames_max) +
                              " node frames");
    return frames;
}

std::size_t animation_file_bytes(std::size_t frames, std::size_t nodeCount) {
    // the magic, the versions, the spaces, the length, the counts and the
    // event count take 38 bytes
    constexpr std::size_t header_bytes = 64;
    // within the frame limits this is far inside the range of size_t
    return header_bytes + frames * nodeCount * 8 * sizeof(float);
}

void check_conversion_bytes(const std::string& input, std::size_t bytes) {
    if (bytes > conversion_bytes_max)
        throw QIRNO_Exception("Converting \"" + input + "\" would write " + std::to_string(bytes) +
                              " bytes, more than the " + std::to_string(conversion_bytes_max) +
                              " bytes one conversion may write");
}

void check_conversion_input_bytes(const std::string& input, std::uintmax_t bytes) {
    if (bytes > conversion_input_bytes_max)
        throw QIRNO_Exception("Converting \"" + input + "\" would read " + std::to_string(bytes) +
                              " bytes, more than the " + std::to_string(conversion_input_bytes_max) +
                              " bytes one conversion may read");
}

std::uint8_t colour_byte(float component) {
    // NaN fails both comparisons below and would reach the integer cast, which is undefined for
    // it.
    if (std::isnan(component))
        return 0;
    const float clamped = component < 0.0f ? 0.0f : (component > 1.0f ? 1.0f : component);
    return static_cast<std::uint8_t>(std::round(clamped * 255.0f));
}

} // namespace qirno_converter
