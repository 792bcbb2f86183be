#pragma once

// Instructions counted rather than time measured: the figure that does not
// move with the load of a shared machine. A suite given --count runs each
// side of each pair once, alone, between callgrind's client requests, so
// that one run under
//
//   valgrind --tool=callgrind --collect-atstart=no bench_<suite> --count
//
// (scripts/bench-instructions does it and prints the table) leaves one dump
// a side, named "<pair>/<side> <operations>", counting that side's work and
// nothing else. Run without callgrind, the requests do nothing.

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QIRNO_BENCH_CALLGRIND 1
#endif

#include <cstdio>
#include <cstring>
#include <string>

namespace bench {

inline bool count_requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--count") == 0)
            return true;
    return false;
}

// Runs work() with collection on, then dumps what it counted under
// "<name> <operations>", operations being how many cases the work ran.
template <class Work>
void count_instructions(const std::string& name, long long operations, Work work) {
    const std::string label = name + " " + std::to_string(operations);
#if defined(QIRNO_BENCH_CALLGRIND)
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    work();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
    if (!RUNNING_ON_VALGRIND)
        std::printf("%s: ran; run under callgrind to count its instructions\n", label.c_str());
#else
    work();
    std::printf("%s: ran; built without valgrind's headers, nothing counted\n", label.c_str());
#endif
}

} // namespace bench
