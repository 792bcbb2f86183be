#pragma once

// What the 2D draws of a stretch of code put on the screen, read from the
// recording device: texts with their anchors, boxes, colours and alpha, and
// rectangles with their corners' colours.

#include <string>
#include <vector>

#include "engine/gpu/recorder.hpp"

namespace demo_test {

struct DrawnText {
    std::string text;
    double x = 0, y = 0; // the anchor asked for
    int halign = 0, valign = 0;
    double left = 0, top = 0, right = 0, bottom = 0; // the glyphs' box
    int red = 0, green = 0, blue = 0, alpha = 0;     // of the first vertex
};

struct DrawnQuad {
    double left = 0, top = 0, right = 0, bottom = 0;
    // top-left and bottom-left vertex colours, as 0xBBGGRR
    double top_colour = 0, bottom_colour = 0;
};

struct DrawLog {
    std::vector<DrawnText> texts;
    std::vector<DrawnQuad> rectangles;
    std::vector<std::string> sprites; // the names of other 2D draws, in order
};

// The draws recorded since gpu_recorder_start.
DrawLog draw_log();

} // namespace demo_test
