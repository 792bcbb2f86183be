#pragma once

#include "engine/core/debug.hpp"

#include <string>
#include <vector>

namespace qirno_test {

// Collects the engine's debug output lines while it lives, then puts the
// previous sink back.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    gm::DebugOutputHook previous_;
};

} // namespace qirno_test
