#include "engine/game/deterministic_args.hpp"

#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/error.hpp"

namespace gm {
namespace {

[[noreturn]] void refuse(std::string_view flag, std::string_view value, const char* expected) {
    throw Error("deterministic mode: " + std::string(flag) + "=" + std::string(value) + " is not " + expected);
}

template <class Int>
Int whole(std::string_view flag, std::string_view value, Int low, Int high) {
    std::int64_t n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
        n < static_cast<std::int64_t>(low) || n > static_cast<std::int64_t>(high))
        refuse(flag, value, ("a whole number from " + std::to_string(low) + " to " + std::to_string(high)).c_str());
    return static_cast<Int>(n);
}

} // namespace

std::optional<DeterministicConfig> deterministic_config_from_args(int argc, const char* const* argv) {
    DeterministicConfig config;
    bool on = false;
    const char* first_flag = nullptr;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--deterministic") {
            on = true;
            continue;
        }
        const std::size_t eq = arg.find('=');
        const std::string_view flag = arg.substr(0, eq);
        const std::string_view value = eq == std::string_view::npos ? std::string_view{} : arg.substr(eq + 1);
        if (flag == "--frames")
            config.frames = whole<std::int64_t>(flag, value, 1, most);
        else if (flag == "--seed")
            config.seed = whole<std::uint32_t>(flag, value, 0, std::numeric_limits<std::uint32_t>::max());
        else if (flag == "--step-us")
            config.step_us = whole<std::int64_t>(flag, value, 1, most);
        else if (flag == "--room")
            config.room = whole<int>(flag, value, 0, std::numeric_limits<int>::max());
        else if (flag == "--input" || flag == "--out" || flag == "--sound-log") {
            if (value.empty())
                refuse(flag, value, "a path");
            (flag == "--input" ? config.input_script
             : flag == "--out" ? config.output_dir
                               : config.sound_log) = std::string(value);
        } else if (flag == "--capture") {
            config.capture.clear();
            for (std::size_t start = 0;;) {
                const std::size_t comma = value.find(',', start);
                config.capture.push_back(whole<std::int64_t>(flag, value.substr(start, comma - start), 0, most));
                if (comma == std::string_view::npos)
                    break;
                start = comma + 1;
            }
        } else if (flag == "--size") {
            const std::size_t x = value.find('x');
            if (x == std::string_view::npos)
                refuse(flag, value, "WxH");
            config.width = whole<int>(flag, value.substr(0, x), 1, 16384);
            config.height = whole<int>(flag, value.substr(x + 1), 1, 16384);
        } else {
            continue; // the program's own
        }
        if (!first_flag)
            first_flag = argv[i];
    }
    if (!on) {
        if (first_flag)
            throw Error(std::string("deterministic mode: ") + first_flag + " needs --deterministic");
        return std::nullopt;
    }
    return config;
}

} // namespace gm
