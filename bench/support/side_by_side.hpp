#pragma once

// Timing for the benchmarks that put a library path beside the same work in
// plain OpenGL on one context: each run ends with glFinish, so the
// rasterizer's work is inside it, and the two sides alternate which goes
// first, so that neither always meets a warm or a cold driver.

#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

template <class Fn>
double gl_seconds(Fn&& run) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    run();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The voluntary context switches of the whole process so far (the driver's
// threads included): a caller that waits on another thread adds one.
inline long voluntary_switches() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct SideBySide {
    std::vector<double> ours, peer, ratios;
};

// `timeOurs` and `timePeer` each run their side once and return its seconds.
template <class Ours, class Peer>
SideBySide alternate_rounds(int warmupRounds, int rounds, Ours&& timeOurs, Peer&& timePeer) {
    SideBySide result;
    for (int r = 0; r < warmupRounds + rounds; ++r) {
        double ours = 0.0, peer = 0.0;
        if (r % 2) {
            peer = timePeer();
            ours = timeOurs();
        } else {
            ours = timeOurs();
            peer = timePeer();
        }
        if (r < warmupRounds)
            continue;
        result.ours.push_back(ours);
        result.peer.push_back(peer);
        result.ratios.push_back(ours / peer);
    }
    return result;
}

inline void print_side(const char* name, const std::vector<double>& times, int draws) {
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    const double m = median(times);
    std::printf("%-16s %8.3f ms  (%.3f us a draw; runs %.3f to %.3f ms)\n", name, m * 1e3, m * 1e6 / draws, *lo * 1e3,
                *hi * 1e3);
}

// Each round's ratio compares two runs made moments apart, so it is far
// steadier on a busy machine than the ratio of the two medians.
inline void print_ratio(const SideBySide& result, double goal) {
    std::printf("ratio:           %8.3f  (median of the rounds' ratios; of the medians %.3f; goal: at most %.2f)\n",
                median(result.ratios), median(result.ours) / median(result.peer), goal);
}

} // namespace bench
