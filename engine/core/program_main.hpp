#pragma once

// The last word of every program's main. An exception that leaves main ends
// the program through std::terminate: an abort (exit 134) that says little,
// after no destructor has run, so scratch files stay behind. Run inside
// program_main, the body unwinds instead, and the user reads one line.

#include <functional>
#include <string>

namespace gm {

// Runs the program's body and gives its exit status. Whatever it throws
// becomes one line on stderr, "<program>: <what>", and exit status
// `failure_status`, once the body's destructors have run.
int program_main(const std::string& program, const std::function<int()>& body, int failure_status = 1);

} // namespace gm
