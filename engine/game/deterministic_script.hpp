#pragma once

// Scripted keyboard and mouse input for the deterministic mode, as text.
//
// Each line that is not blank or a comment (# to the end of the line) says
// what is held from one frame on, until a later line says otherwise:
//
//   <frame> <keys> <buttons> <mouse>
//
//   frame    the frame it starts at, a whole number from 0 counting the
//            frames of the run; each line's is larger than the one before
//   keys     the keys held, comma-separated, or - for none: a letter or
//            digit (A, 7; letters either case), a name (left, right, up,
//            down, space, enter, escape, shift, control, alt, tab,
//            backspace, f1 to f12) or a virtual-key code from 2 to 255
//   buttons  the mouse buttons held, comma-separated, or - for none: left,
//            right, middle, side1, side2
//   mouse    x,y in window pixels, or - to leave the mouse where it is
//
// Before the first line nothing is held. For example:
//
//   # walk right with the left button down, then let go
//   0  -        -     160,120
//   10 D,shift  left  170,118
//   40 -        -     -
//
// A line that breaks these rules is a gm::Error naming the script, the
// line's number and the fault.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/asset_files.hpp"

namespace gm {

struct InputScriptLine {
    std::int64_t frame = 0;
    std::vector<int> keys;    // virtual-key codes, ascending, no repeats
    std::vector<int> buttons; // mb_ codes, ascending, no repeats
    std::optional<std::pair<double, double>> mouse;
};

struct InputScript {
    std::vector<InputScriptLine> lines; // by frame
};

// The largest script file read, as for the engine's other text files: some
// 140,000 changes of input, where a larger file is a wrong name, not a script.
inline constexpr std::uintmax_t input_script_bytes_max = detail::asset_text_bytes_max;

// `name` is what error messages call the script (its file, say).
InputScript input_script_parse(const std::string& text, const std::string& name);
// Reads and parses a script file; one that cannot be read, or holds more
// than input_script_bytes_max bytes, is a gm::Error naming it.
InputScript input_script_load(const std::string& path);

namespace detail {

// Plays a script through the platform's input injection: each frame's call
// queues the presses, releases and moves that take the held input from the
// last line to the one for that frame, for the next pump.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(InputScript script) : script_(std::move(script)) {}
    void inject_frame(std::int64_t frame);

private:
    InputScript script_;
    std::size_t next_ = 0;
    std::vector<int> keys_;
    std::vector<int> buttons_;
};

} // namespace detail

} // namespace gm
