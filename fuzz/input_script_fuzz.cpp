// Arbitrary text as an input script. A script it refuses is refused with a
// gm::Error; a script it accepts keeps every promise the format makes (frames
// rising, keys and buttons ascending without repeats and in range, a finite
// mouse), and parsing the same text again gives the same lines.
#include "engine/core/error.hpp"
#include "engine/game/deterministic_script.hpp"
#include "engine/platform/keys.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool ascending_in(const std::vector<int>& codes, int low, int high) {
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] < low || codes[i] > high || (i > 0 && codes[i] <= codes[i - 1]))
            return false;
    return true;
}

bool same(const gm::InputScript& a, const gm::InputScript& b) {
    if (a.lines.size() != b.lines.size())
        return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        const gm::InputScriptLine& x = a.lines[i];
        const gm::InputScriptLine& y = b.lines[i];
        if (x.frame != y.frame || x.keys != y.keys || x.buttons != y.buttons || x.mouse != y.mouse)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    gm::InputScript script;
    try {
        script = gm::input_script_parse(text, "fuzz");
    } catch (const gm::Error&) {
        return 0;
    }
    std::int64_t previous = -1;
    for (const gm::InputScriptLine& line : script.lines) {
        if (line.frame <= previous || !ascending_in(line.keys, 2, 255) ||
            !ascending_in(line.buttons, gm::mb_left, gm::mb_side2))
            std::abort();
        if (line.mouse && !(std::isfinite(line.mouse->first) && std::isfinite(line.mouse->second)))
            std::abort();
        previous = line.frame;
    }
    if (!same(script, gm::input_script_parse(text, "fuzz")))
        std::abort();
    return 0;
}
