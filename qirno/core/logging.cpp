/*
 * Turns a level, a message and its arguments into one timed line on the engine's debug output. The
 * four level functions only pick the level; qirno_log does the work, and its name lookup is also
 * what rejects an unknown level.
 */
#include "qirno/core/logging.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/debug.hpp"

#include <array>

namespace qirno::detail {

std::string qirno_log_level_to_string(int level) {
    constexpr std::array<const char*, 4> names = {"DEBUG", "INFO", "WARNING", "ERROR"};
    if (level < 0 || level >= static_cast<int>(names.size())) {
        throw QIRNO_OutOfRangeException("Log level " + std::to_string(level) + " is out of range 0 to 3!");
    }
    // The check above has ruled out negative levels, which this cast would turn into huge indexes:
    // -1 would become the largest std::size_t.
    return names[static_cast<std::size_t>(level)];
}

void qirno_log(int level, const std::string& message, const std::vector<gm::Value>& args) {
    const std::string time = gm::date_time_string(gm::date_current_datetime());
    const std::string name = qirno_log_level_to_string(level);
    gm::show_debug_message_ext("[" + time + "][" + name + "] QIRNO: " + message, args);
}

void qirno_debug(const std::string& message, const std::vector<gm::Value>& args) {
    qirno_log(qirno_log_level_debug, message, args);
}

void qirno_info(const std::string& message, const std::vector<gm::Value>& args) {
    qirno_log(qirno_log_level_info, message, args);
}

void qirno_warning(const std::string& message, const std::vector<gm::Value>& args) {
    qirno_log(qirno_log_level_warning, message, args);
}

void qirno_error(const std::string& message, const std::vector<gm::Value>& args) {
    qirno_log(qirno_log_level_error, message, args);
}

} // namespace qirno::detail
