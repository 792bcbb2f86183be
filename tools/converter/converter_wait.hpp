#pragma once

#include "tools/converter/status_channel.hpp"

#include <sys/types.h>

#include <chrono>

// How the library waits for the converter program it started: up to the
// time limit, then as long as a commit the program began takes, so that no
// stop splits it (program_stops.hpp).

namespace qirno_converter {

struct ConverterEnd {
    // The program was stopped at the time limit, or killed past it.
    bool stopped = false;
    // Its wait status, -1 when the system kept none (SIGCHLD ignored).
    int status = -1;
};

// Reads what the program `pid` tells on `channel` and waits for its end.
// Past `limit` it is stopped as its own alarm would stop it (SIGALRM): it
// removes its staged files and ends, or, once it has told that its commit
// is under way (commit_notice), ends the commit first, however long that
// takes. A program that has told no commit and is still there `grace`
// after its stop is killed.
ConverterEnd await_converter(pid_t pid, StatusChannel& channel, std::chrono::steady_clock::duration limit,
                             std::chrono::steady_clock::duration grace);

} // namespace qirno_converter
