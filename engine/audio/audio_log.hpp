#pragma once

#include <cstdint>
#include <string>

namespace gm::detail {

// Builds one line of the audio log: `name(arg, arg, ...)`, with " -> result"
// for calls that give one. Reals are written in their shortest form that
// reads back to the same double, so equal calls give equal text.
class AudioLogLine {
public:
    explicit AudioLogLine(const char* name);
    AudioLogLine& real(double value);
    AudioLogLine& integer(std::int64_t value);
    AudioLogLine& boolean(bool value);
    // Appends the line to the log when the log is enabled.
    void write();
    void write(std::int64_t result);

private:
    void separate();
    std::string text_;
    bool first_ = true;
};

// `value` in its shortest round-trip form ("1.5", "-2", "1e+300", "nan", "inf").
std::string audio_log_number(double value);

} // namespace gm::detail
