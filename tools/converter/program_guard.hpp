#pragma once

#include "tools/converter/convert.hpp"
#include "tools/converter/program_messages.hpp"

#include <exception>

namespace qirno_converter {

// Runs the converter program's body and gives its exit code. An exception
// that escapes the body is said, and ends the program as a failed
// conversion rather than an abort, which the library would take for a
// crash.
template <class Body>
int run_guarded(Body&& body) noexcept {
    try {
        try {
            return body();
        } catch (const std::exception& e) {
            say(std::string("stopped by an unexpected fault: ") + e.what());
        } catch (...) {
            say("stopped by an unexpected fault of no known kind");
        }
    } catch (...) {
        // not even the message could be made
    }
    return int(status_failed);
}

} // namespace qirno_converter
