/*
 * Swaps in a hook that collects lines, and hands the earlier hook back on destruction.
 */
#include "support/debug_capture.hpp"

namespace qirno_test {

DebugCapture::DebugCapture() {
    previous_ = gm::set_debug_output_hook([this](const std::string& line) { lines_.push_back(line); });
}

DebugCapture::~DebugCapture() { gm::set_debug_output_hook(std::move(previous_)); }

} // namespace qirno_test
