#pragma once

// The processes of a whole-frame benchmark. llvmpipe reads LP_NUM_THREADS
// when its context starts, so each thread count is a process of its own:
// the benchmark runs itself once per count and device ("gl", "null", or
// "recorded": GL with every call recorded), and each child times its frames
// and prints one line that the parent reads back.

#include "engine/gm.hpp"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace bench {

// What one process's frames gave: the median frame in milliseconds (-1
// when the run failed), the draws the device got in the last frame (0
// where they are not recorded) and whether the scene ran as the benchmark
// asked (true where the benchmark checks nothing of the kind).
struct FrameTiming {
    double ms = -1.0;
    long draws = 0;
    bool as_asked = true;
};

// The device a child's mode names, none for any other word.
inline std::optional<gm::GpuDeviceKind> frame_device(const std::string& mode) {
    if (mode == "gl")
        return gm::GpuDeviceKind::gl;
    if (mode == "null")
        return gm::GpuDeviceKind::null;
    if (mode == "recorded")
        return gm::GpuDeviceKind::recorded_gl;
    return std::nullopt;
}

// A child's main: times the frames on the device `mode` names with
// `time_frames` and prints them for the parent. Returns the exit code: 2
// for an unknown mode, 1 when the timing threw.
inline int frame_child_main(const char* program, const std::string& mode,
                            const std::function<FrameTiming(gm::GpuDeviceKind)>& time_frames) {
    const std::optional<gm::GpuDeviceKind> device = frame_device(mode);
    if (!device) {
        std::fprintf(stderr, "usage: %s [gl | null | recorded]\n", program);
        return 2;
    }
    try {
        const FrameTiming timing = time_frames(*device);
        std::printf("%.3f %ld %d\n", timing.ms, timing.draws, timing.as_asked ? 1 : 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    return 0;
}

// `text` as one word of a POSIX shell command, whatever it holds.
inline std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs the program at `self` again with `mode` under LP_NUM_THREADS =
// `threads`, headless, and reads what its child's main printed; a run that
// failed or printed something else has ms -1.
inline FrameTiming run_frame_child(const std::string& self, const char* mode, int threads) {
    const std::string command = "LP_NUM_THREADS=" + std::to_string(threads) + " QIRNO_HEADLESS=1 " +
                                shell_quoted(self) + " " + shell_quoted(mode);
    FrameTiming timing;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return timing;
    int asAsked = 0;
    if (std::fscanf(pipe, "%lf %ld %d", &timing.ms, &timing.draws, &asAsked) == 3)
        timing.as_asked = asAsked == 1;
    else
        timing.ms = -1.0;
    if (pclose(pipe) != 0)
        timing.ms = -1.0;
    return timing;
}

// The parent's main: the GL frame and the null device's at LP_NUM_THREADS
// 1, 4 and 8, the null device's share of the frame against the goal of at
// most 10%, and the draws of a frame on both devices. `outside` names what
// the null device's time is (the column's title). Returns 1 when a run
// failed or a share missed the goal.
inline int frame_share_main(const char* outside) {
    std::printf("%-8s %12s %22s %8s %6s\n", "threads", "frame (ms)", outside, "share", "goal");
    // resolved here: inside the shell that popen starts it would name the shell
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const FrameTiming recorded = run_frame_child(self, "recorded", 4);
    long nullDraws = -1;
    bool missed = false;
    for (const int threads : {1, 4, 8}) {
        const FrameTiming gl = run_frame_child(self, "gl", threads);
        const FrameTiming null = run_frame_child(self, "null", threads);
        if (gl.ms <= 0 || null.ms < 0 || !gl.as_asked || !null.as_asked) {
            std::printf("%-8d a run failed or did not run as asked\n", threads);
            missed = true;
            continue;
        }
        nullDraws = null.draws;
        const double share = null.ms / gl.ms;
        missed = missed || share > 0.10;
        std::printf("%-8d %12.2f %22.2f %7.1f%% %6s%s\n", threads, gl.ms, null.ms, share * 100.0, "<=10%",
                    share > 0.10 ? "  MISSED" : "");
    }
    std::printf("draws a frame: %ld on the null device, %ld on the GL device%s\n", nullDraws, recorded.draws,
                nullDraws == recorded.draws ? "" : "  (the frames differ)");
    return missed ? 1 : 0;
}

} // namespace bench
