/*
 * Parses the text of an input script into lines of held keys, held buttons and an optional mouse
 * position, and plays them as injected platform input. The parser passes each line the one before
 * it, so that frames strictly ascend, and keeps the codes of a line sorted without repeats. The
 * player relies on both: one index walks the lines, and set differences between the held codes and
 * the next line's give the releases and presses. Its inject_frame must be called for each frame in
 * ascending order, since a line whose frame is passed over stays next and holds up the rest.
 */
#include "engine/game/deterministic_script.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <cmath>
#include <sstream>
#include <string_view>

#include "engine/core/asset_files.hpp"
#include "engine/core/error.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/keys.hpp"

namespace gm {
namespace {

// Names are stored in lower case, because the lookups lower the script's word before comparing.
struct NamedCode {
    const char* name;
    int code;
};

constexpr NamedCode key_names[] = {
    {"left", vk_left},       {"right", vk_right}, {"up", vk_up},         {"down", vk_down},
    {"space", vk_space},     {"enter", vk_enter}, {"escape", vk_escape}, {"shift", vk_shift},
    {"control", vk_control}, {"alt", vk_alt},     {"tab", vk_tab},       {"backspace", vk_backspace},
};

constexpr NamedCode button_names[] = {
    {"left", mb_left}, {"right", mb_right}, {"middle", mb_middle}, {"side1", mb_side1}, {"side2", mb_side2},
};

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values other than EOF, so a char goes through unsigned
    // char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole text must be used up: "12x" stops at the x and gives nothing, as does an empty text. A
// minus sign is accepted, so callers check the range.
std::optional<std::int64_t> whole_number(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> real_number(std::string_view text) {
    // from_chars for doubles reads no leading '+'; neither does this format
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which isfinite turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Empty parts are kept, so "a,,b" gives three and an empty text gives one. The parts are views
// into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return parts;
        start = at + 1;
    }
}

std::optional<int> key_code(std::string_view word) {
    // Tested first, so "7" is the digit key with code 55, not virtual key 7; that one can be
    // written "07", which reaches the number test at the end.
    if (word.size() == 1 && std::isalnum(static_cast<unsigned char>(word[0])))
        return std::toupper(static_cast<unsigned char>(word[0]));
    const std::string name = lower(word);
    for (const NamedCode& key : key_names)
        if (name == key.name)
            return key.code;
    // "f12" gives vk_f1 + 11. A lone "f" was already taken as the letter, and "f13" falls through
    // to be refused as a number.
    if (name.size() >= 2 && name[0] == 'f') {
        const auto n = whole_number(std::string_view(name).substr(1));
        if (n && *n >= 1 && *n <= 12)
            return vk_f1 + static_cast<int>(*n) - 1;
    }
    if (const auto code = whole_number(word); code && *code >= 2 && *code < platform_key_count)
        return static_cast<int>(*code);
    return std::nullopt;
}

std::optional<int> button_code(std::string_view word) {
    const std::string name = lower(word);
    for (const NamedCode& button : button_names)
        if (name == button.name)
            return button.code;
    return std::nullopt;
}

// Holds the script's name by reference, so a reader must not outlive that string;
// input_script_parse makes a new one for each line.
class LineReader {
public:
    LineReader(const std::string& name, std::size_t number) : name_(name), number_(number) {}

    // appended into one string: a literal put before a temporary string
    // makes GCC 12 see an overlapping copy that is not there
    static std::string quoted(std::string_view word) {
        std::string text = "\"";
        text.append(word).append("\"");
        return text;
    }

    // Being noreturn, it lets callers dereference an optional right after the test that fails on
    // an empty one.
    [[noreturn]] void fail(const std::string& fault) const {
        throw Error("input script " + name_ + ", line " + std::to_string(number_) + ": " + fault);
    }

    template <class Lookup>
    std::vector<int> codes(std::string_view field, const char* what, Lookup&& lookup) const {
        std::vector<int> codes;
        if (field == "-")
            return codes;
        for (std::string_view word : split(field, ',')) {
            const std::optional<int> code = lookup(word);
            if (!code)
                fail(quoted(word) + " is not a " + what);
            // Compares codes rather than words, so "D,d" and "a,65" are refused as repeats too.
            if (std::find(codes.begin(), codes.end(), *code) != codes.end())
                fail(quoted(word) + " is held twice");
            codes.push_back(*code);
        }
        // set_difference in inject_changes needs both of its ranges sorted.
        std::sort(codes.begin(), codes.end());
        return codes;
    }

    InputScriptLine read(std::string_view content, const InputScriptLine* before) const {
        // Splitting at whitespace also drops the carriage return of a CRLF line. A space after a
        // comma, as in "A, D", makes a fifth field and is refused.
        std::istringstream words{std::string(content)};
        std::vector<std::string> owned;
        for (std::string word; words >> word;) owned.push_back(word);
        if (owned.size() != 4)
            fail("expected 4 fields (frame, keys, buttons, mouse), found " + std::to_string(owned.size()));
        InputScriptLine line;
        const auto frame = whole_number(owned[0]);
        if (!frame || *frame < 0)
            fail("the frame \"" + owned[0] + "\" is not a whole number from 0");
        // The first line has no line before it and may start at any frame from 0. Equal frames are
        // refused, as the player takes one line per call.
        if (before && *frame <= before->frame)
            fail("frame " + owned[0] + " does not come after frame " + std::to_string(before->frame));
        line.frame = *frame;
        line.keys = codes(owned[1], "key", key_code);
        line.buttons = codes(owned[2], "mouse button", button_code);
        if (owned[3] != "-") {
            const auto xy = split(owned[3], ',');
            // With one part or three, both numbers stay empty, so the single test below covers a
            // wrong count as well as a bad number.
            const auto x = xy.size() == 2 ? real_number(xy[0]) : std::nullopt;
            const auto y = xy.size() == 2 ? real_number(xy[1]) : std::nullopt;
            if (!x || !y)
                fail("the mouse \"" + owned[3] + "\" is not x,y or -");
            line.mouse = std::pair{*x, *y};
        }
        return line;
    }

private:
    const std::string& name_;
    std::size_t number_;
};

} // namespace

InputScript input_script_parse(const std::string& text, const std::string& name) {
    InputScript script;
    std::size_t number = 0;
    for (std::string_view content : split(text, '\n')) {
        // Blank and comment lines count too, so the number in an error is the line's place in the
        // file.
        ++number;
        if (const std::size_t hash = content.find('#'); hash != std::string_view::npos)
            content = content.substr(0, hash);
        if (content.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        const LineReader reader(name, number);
        // The pointer into the list is used only inside read, which returns before push_back can
        // move the elements.
        script.lines.push_back(reader.read(content, script.lines.empty() ? nullptr : &script.lines.back()));
    }
    return script;
}

InputScript input_script_load(const std::string& path) {
    return input_script_parse(detail::asset_file_read_text("input script", path, input_script_bytes_max), path);
}

namespace detail {
namespace {

// Injects a change for every code in one sorted list and not the other.
template <class Inject>
void inject_changes(const std::vector<int>& from, const std::vector<int>& to, Inject&& inject) {
    std::vector<int> released, pressed;
    // From {16, 65} to {65, 68}, 16 is released and 68 pressed; 65 is in both and gets no event,
    // so it stays down.
    std::set_difference(from.begin(), from.end(), to.begin(), to.end(), std::back_inserter(released));
    std::set_difference(to.begin(), to.end(), from.begin(), from.end(), std::back_inserter(pressed));
    for (int code : released) inject(code, false);
    for (int code : pressed) inject(code, true);
}

} // namespace

void InputScriptPlayer::inject_frame(std::int64_t frame) {
    // A frame without a line injects nothing, which leaves the held input as it was.
    if (next_ >= script_.lines.size() || script_.lines[next_].frame != frame)
        return;
    const InputScriptLine& line = script_.lines[next_++];
    inject_changes(keys_, line.keys, platform_inject_key);
    inject_changes(buttons_, line.buttons, platform_inject_mouse_button);
    if (line.mouse)
        platform_inject_mouse_move(line.mouse->first, line.mouse->second);
    // Stored only after the changes are injected: earlier, both lists would be equal and no event
    // would come out.
    keys_ = line.keys;
    buttons_ = line.buttons;
}

} // namespace detail

} // namespace gm
