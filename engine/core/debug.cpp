#include "engine/core/debug.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/value.hpp"

#include <clocale>
#include <cmath>
#include <ctime>
#include <iostream>
#include <utility>

namespace gm {

DebugOutputHook set_debug_output_hook(DebugOutputHook hook) {
    return std::exchange(detail::core_state().debug_output_hook, std::move(hook));
}

void show_debug_message(const std::string& line) {
    // no state means no hook, and a line written late in process exit makes
    // no new state
    const detail::CoreState* state = detail::existing_core_state();
    if (state != nullptr && state->debug_output_hook) {
        state->debug_output_hook(line);
    } else {
        std::cerr << line << '\n';
    }
}

void show_debug_message_ext(const std::string& line, const std::vector<Value>& args) {
    if (args.empty()) {
        show_debug_message(line);
        return;
    }
    std::string out;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t close = std::string::npos;
        if (line[i] == '{') {
            close = line.find('}', i + 1);
        }
        if (close != std::string::npos && close > i + 1 && close - i - 1 <= 9) {
            std::string digits = line.substr(i + 1, close - i - 1);
            if (digits.find_first_not_of("0123456789") == std::string::npos) {
                std::size_t n = std::stoul(digits);
                if (n < args.size()) {
                    out += string(args[n]);
                    i = close + 1;
                    continue;
                }
            }
        }
        out += line[i++];
    }
    show_debug_message(out);
}

// ---- clock ----------------------------------------------------------------

namespace {

// Days from 1899-12-30 (the engine's date zero) to 1970-01-01.
constexpr double unix_epoch_days = 25569.0;

} // namespace

double date_current_datetime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // local civil time as if it were UTC, so the day fraction is the local time of day
    std::tm utc = local;
    std::time_t asUtc = timegm(&utc);
    return unix_epoch_days + static_cast<double>(asUtc) / 86400.0;
}

std::string date_time_string(double datetime) {
    static bool localeSet = [] {
        std::setlocale(LC_TIME, "");
        return true;
    }();
    (void)localeSet;
    if (!std::isfinite(datetime) || std::fabs(datetime) > 1e7) {
        return {};
    }
    // the fraction of the day, to the nearest second, as a time of day
    double seconds = std::round((datetime - std::floor(datetime)) * 86400.0);
    auto t = static_cast<std::time_t>(std::floor(datetime - unix_epoch_days) * 86400.0 + seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, "%X", &parts);
    return std::string(text, n);
}

} // namespace gm
