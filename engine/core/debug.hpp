#pragma once

// The engine's debug output and clock.

#include <functional>
#include <string>
#include <vector>

namespace gm {

class Value;

// Writes one line to the debug output (stderr, or the hook).
void show_debug_message(const std::string& line);
// Replaces each "{n}" with string(args[n]) for 0 <= n < args.size(), leaves
// any other braces as they are, and writes the one line. With no args the
// line is written verbatim.
void show_debug_message_ext(const std::string& line, const std::vector<Value>& args);

// A hook that receives each debug line instead of stderr (an empty function
// restores stderr). Returns the hook it replaces, so a test can put it back.
using DebugOutputHook = std::function<void(const std::string& line)>;
DebugOutputHook set_debug_output_hook(DebugOutputHook hook);

// The engine's date-time: days since 1899-12-30 with the time of day as the
// fraction, in local time.
double date_current_datetime();
// The time of day of a date-time as strftime("%X") writes it under the
// user's locale.
std::string date_time_string(double datetime);

} // namespace gm
