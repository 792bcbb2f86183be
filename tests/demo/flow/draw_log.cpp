/*
 * Sorts the recorded submits into texts, rectangles and other draws by the name of the drawing
 * call, keeping their order within each list. Bounds and colours come from the flat vertex values,
 * six numbers a vertex: x, y, red, green, blue, alpha. It only reads the recorder, so the calls to
 * be examined must be recorded first.
 */
#include "draw_log.hpp"

#include <algorithm>

namespace demo_test {

namespace {

struct Box {
    // Inside out, so that the first vertex sets all four sides; with no vertex it stays so.
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
};

Box box_of(const std::vector<double>& values) {
    Box box;
    // A trailing partial vertex is skipped: 13 values give two vertices.
    for (std::size_t i = 0; i + 5 < values.size(); i += 6) {
        box.left = std::min(box.left, values[i]);
        box.right = std::max(box.right, values[i]);
        box.top = std::min(box.top, values[i + 1]);
        box.bottom = std::max(box.bottom, values[i + 1]);
    }
    return box;
}

double colour_at(const std::vector<double>& values, std::size_t vertex) {
    const std::size_t i = vertex * 6;
    // Red is the lowest byte: 128, 0, 0 gives 128 and 0, 0, 255 gives 16711680.
    return values[i + 2] + 256 * values[i + 3] + 65536 * values[i + 4];
}

} // namespace

DrawLog draw_log() {
    DrawLog log;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls()) {
        if (call.kind != gm::GpuCallKind::Submit || call.values.empty())
            continue;
        const Box box = box_of(call.values);
        if (call.name == "draw_text") {
            DrawnText t;
            t.text = call.text;
            // Without exactly four numbers the anchor and alignments stay 0.
            if (call.text_at.size() == 4) {
                t.x = call.text_at[0];
                t.y = call.text_at[1];
                t.halign = static_cast<int>(call.text_at[2]);
                t.valign = static_cast<int>(call.text_at[3]);
            }
            t.left = box.left;
            t.top = box.top;
            t.right = box.right;
            t.bottom = box.bottom;
            t.red = static_cast<int>(call.values[2]);
            t.green = static_cast<int>(call.values[3]);
            t.blue = static_cast<int>(call.values[4]);
            t.alpha = static_cast<int>(call.values[5]);
            log.texts.push_back(t);
        } else if (call.name.rfind("draw_rectangle", 0) == 0) {
            DrawnQuad q{box.left, box.top, box.right, box.bottom, 0, 0};
            // the top-left vertex comes first, the bottom-left one last
            q.top_colour = colour_at(call.values, 0);
            // With 24 values this is vertex 3.
            q.bottom_colour = colour_at(call.values, call.values.size() / 6 - 1);
            log.rectangles.push_back(q);
        } else {
            log.sprites.push_back(call.name);
        }
    }
    return log;
}

} // namespace demo_test
