/*
 * Gathers a text log of audio calls in the shared audio state. An AudioLogLine is built argument
 * by argument whether or not logging is on, and write() checks the switch before appending.
 * Turning the log off keeps the text gathered so far.
 */
#include "engine/audio/audio_log.hpp"

#include <charconv>
#include <cmath>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_state.hpp"

namespace gm {

void audio_log_enable(bool enable) { detail::audio_state().log_enabled = enable; }

bool audio_log_enabled() { return detail::audio_state().log_enabled; }

std::string audio_log_text() { return detail::audio_state().log; }

void audio_log_clear() { detail::audio_state().log.clear(); }

namespace detail {

std::string audio_log_number(double value) {
    // to_chars spells these differently between libraries
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The longest shortest form of a double, such as -2.2250738585072014e-308, has 24 characters,
    // so the conversion fits. No terminating zero is written, hence the string is cut at
    // result.ptr.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The parenthesis stays open until write(): name "f" with real(1.5), integer(2) and write(7) gives
// "f(1.5, 2) -> 7".
AudioLogLine::AudioLogLine(const char* name) : text_(name) { text_ += '('; }

void AudioLogLine::separate() {
    if (!first_)
        text_ += ", ";
    first_ = false;
}

AudioLogLine& AudioLogLine::real(double value) {
    separate();
    text_ += audio_log_number(value);
    return *this;
}

AudioLogLine& AudioLogLine::integer(std::int64_t value) {
    separate();
    text_ += std::to_string(value);
    return *this;
}

AudioLogLine& AudioLogLine::boolean(bool value) {
    separate();
    text_ += value ? "true" : "false";
    return *this;
}

void AudioLogLine::write() {
    AudioState& state = audio_state();
    if (!state.log_enabled)
        return;
    state.log += text_;
    state.log += ")\n";
}

void AudioLogLine::write(std::int64_t result) {
    AudioState& state = audio_state();
    if (!state.log_enabled)
        return;
    state.log += text_;
    state.log += ") -> ";
    state.log += std::to_string(result);
    state.log += '\n';
}

} // namespace detail
} // namespace gm
