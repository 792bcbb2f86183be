/*
 * Keeps a log of graphics calls in the shared graphics state, filled while the recorder is on.
 * Stopping leaves the log readable; starting again empties it.
 */
#include "engine/gpu/recorder.hpp"

#include "engine/gpu/graphics_state.hpp"

namespace gm {
namespace {

detail::RecorderLog& recorder() { return detail::graphics_state().recorder; }

} // namespace

void gpu_recorder_start() {
    recorder().calls.clear();
    recorder().on = true;
}
void gpu_recorder_stop() { recorder().on = false; }
bool gpu_recorder_is_on() { return recorder().on; }
const std::vector<GpuCall>& gpu_recorder_calls() { return recorder().calls; }
void gpu_recorder_clear() { recorder().calls.clear(); }

namespace detail {
void gpu_record(GpuCall call) {
    if (recorder().on)
        recorder().calls.push_back(std::move(call));
}
void gpu_record_text(const std::string& text, std::vector<double> at) {
    auto& calls = recorder().calls;
    // The text must follow its draw's record directly: once another call is logged, the last entry
    // is no longer that draw and the text is dropped.
    if (!recorder().on || calls.empty() || calls.back().kind != GpuCallKind::Submit || calls.back().name != "draw_text")
        return;
    calls.back().text = text;
    calls.back().text_at = std::move(at);
}
} // namespace detail

} // namespace gm
