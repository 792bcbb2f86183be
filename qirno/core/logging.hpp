#pragma once

// The library's diagnostic log: one line per call on the engine's debug
// output, "[" time of day "][" LEVEL "] QIRNO: " message, with the line's
// "{n}" placeholders filled from `args`. No level is ever filtered.

#include "engine/core/value.hpp"

#include <string>
#include <vector>

namespace qirno::detail {

inline constexpr int qirno_log_level_debug = 0;
inline constexpr int qirno_log_level_info = 1;
inline constexpr int qirno_log_level_warning = 2;
inline constexpr int qirno_log_level_error = 3;

// "DEBUG", "INFO", "WARNING" or "ERROR" for the levels 0 to 3; any other
// level throws QIRNO_OutOfRangeException naming it.
std::string qirno_log_level_to_string(int level);

// Writes one line; a bad level throws (see above) and writes nothing.
void qirno_log(int level, const std::string& message, const std::vector<gm::Value>& args = {});

void qirno_debug(const std::string& message, const std::vector<gm::Value>& args = {});
void qirno_info(const std::string& message, const std::vector<gm::Value>& args = {});
void qirno_warning(const std::string& message, const std::vector<gm::Value>& args = {});
void qirno_error(const std::string& message, const std::vector<gm::Value>& args = {});

} // namespace qirno::detail

// An error line on the library's log, for a game that reports beside it.
inline void qirno_log_error(const std::string& message) { qirno::detail::qirno_error(message); }
