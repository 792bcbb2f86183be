// The game on the real clock in a window on a display (Xvfb where there is
// none), as a player meets it: frames of varying length, some of them long,
// and input arriving through the window's own event queue at wall-clock
// times, a click often going down and up between two frames. It walks,
// turns, jumps, punches, pauses and plays on, and ends itself with the
// window's quit event. It fails if any frame runs past `frame_bound`: a
// watcher ends the process then, naming the frame and the last uniforms and
// draws recorded before it.
//
// QIRNO_REAL_CLOCK_SECONDS sets the wall time played (130 unless set; the
// soak run, scripts/soak, plays far longer); QIRNO_REAL_CLOCK_LOG names a
// file that receives every frame's uniforms and draw sizes as it ends;
// QIRNO_REAL_CLOCK_STACKS has a frame past the bound print every thread's
// stack (through gdb) before the process ends.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "demo/demo_game.hpp"
#include "demo/shared/game_globals.hpp"
#include "demo/shared/rooms.hpp"
#include "engine/game/play.hpp"
#include "engine/gm.hpp"
#include "engine/platform/platform_state.hpp"
#include "engine/platform/window.hpp"
#include "qirno/startup.hpp"
#include "support/driver_pin.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// On llvmpipe at 1280 x 720 on a loaded machine a frame takes well under a
// second; one that runs this long has stopped.
constexpr Seconds frame_bound{30.0};
constexpr int window_width = 1280;
constexpr int window_height = 720;

double env_seconds(const char* name, double fallback) {
    const char* text = std::getenv(name);
    return text ? std::atof(text) : fallback;
}

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Posts input into the window's queue as the display would.
class Player {
public:
    explicit Player(Uint32 window) : window_(window) {}

    void key(SDL_Keycode code, bool down) const {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window_;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = code;
        SDL_PushEvent(&e);
    }
    void button(Uint8 which, bool down) const {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window_;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = window_width / 2;
        e.button.y = window_height / 2;
        SDL_PushEvent(&e);
    }
    void move(int x, int y) const {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void quit() const {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

private:
    Uint32 window_;
};

// One 24-second round of play, by seconds into the round. A tap is a down
// and an up 20 ms apart, mostly inside one frame.
struct Act {
    double at;
    enum Kind { click, key_down, key_up, key_tap, turn } kind;
    int code = 0; // SDL keycode, SDL mouse button, or the turn's pixels
};

const Act round_acts[] = {
    {0.0, Act::click, SDL_BUTTON_LEFT}, // ends the pause
    {0.5, Act::key_down, SDLK_w},
    {3.5, Act::turn, 60},
    {4.5, Act::key_tap, SDLK_SPACE},
    {6.0, Act::key_up, SDLK_w},
    {6.5, Act::key_down, SDLK_a},
    {8.0, Act::key_up, SDLK_a},
    {8.5, Act::click, SDL_BUTTON_LEFT}, // punches
    {9.0, Act::click, SDL_BUTTON_LEFT},
    {9.5, Act::click, SDL_BUTTON_LEFT},
    {10.0, Act::turn, -90},
    {11.0, Act::key_down, SDLK_d},
    {11.2, Act::key_down, SDLK_w},
    {12.0, Act::key_tap, SDLK_SPACE},
    {13.5, Act::key_up, SDLK_d},
    {14.0, Act::key_up, SDLK_w},
    {14.5, Act::click, SDL_BUTTON_RIGHT},
    {15.5, Act::click, SDL_BUTTON_LEFT},
    {16.0, Act::key_tap, SDLK_F1},
    {17.0, Act::key_tap, SDLK_ESCAPE},
    {19.0, Act::key_tap, SDLK_F1},
    {20.0, Act::click, SDL_BUTTON_LEFT},
    {21.0, Act::key_down, SDLK_s},
    {22.0, Act::turn, 30},
    {22.5, Act::key_up, SDLK_s},
    {23.0, Act::key_tap, SDLK_ESCAPE},
};
constexpr double round_length = 24.0;

// The input due since the last frame, posted at the frame's start.
class Script {
public:
    Script(const Player& player, Clock::time_point start) : player_(player), start_(start) {}

    void post_due() {
        const double now = Seconds(Clock::now() - start_).count();
        for (; !pending_ups_.empty() && pending_ups_.front().first <= now; pending_ups_.erase(pending_ups_.begin()))
            up(pending_ups_.front().second);
        while (true) {
            const Act& act = round_acts[next_ % std::size(round_acts)];
            const double at = round_length * double(next_ / std::size(round_acts)) + act.at;
            if (at > now)
                break;
            start_act(act, now);
            ++next_;
        }
        // a turn moves the pointer away from the centre, where mouse look
        // warps it back
        if (turn_until_ > now)
            player_.move(window_width / 2 + turn_, window_height / 2);
    }

private:
    void start_act(const Act& act, double now) {
        switch (act.kind) {
        case Act::click:
            player_.button(static_cast<Uint8>(act.code), true);
            pending_ups_.push_back({now + 0.02, act});
            break;
        case Act::key_tap:
            player_.key(act.code, true);
            pending_ups_.push_back({now + 0.02, act});
            break;
        case Act::key_down: player_.key(act.code, true); break;
        case Act::key_up: player_.key(act.code, false); break;
        case Act::turn:
            turn_ = act.code;
            turn_until_ = now + 0.8;
            break;
        }
    }
    void up(const Act& act) {
        if (act.kind == Act::click)
            player_.button(static_cast<Uint8>(act.code), false);
        else
            player_.key(act.code, false);
    }

    const Player& player_;
    Clock::time_point start_;
    std::size_t next_ = 0;
    std::vector<std::pair<double, Act>> pending_ups_;
    int turn_ = 0;
    double turn_until_ = 0.0;
};

// Frames of varying length, as a loaded machine gives them: mostly short,
// now and then a hitch of one to three seconds.
class FrameStretcher {
public:
    void stretch() {
        const double roll = uniform_(random_);
        double pause = 0.0;
        if (roll < 0.02)
            pause = 1.0 + 2.0 * uniform_(random_);
        else if (roll < 0.10)
            pause = 0.1 + 0.4 * uniform_(random_);
        else if (roll < 0.40)
            pause = 0.05 * uniform_(random_);
        std::this_thread::sleep_for(Seconds(pause));
    }

private:
    std::mt19937 random_{36};
    std::uniform_real_distribution<double> uniform_{0.0, 1.0};
};

// Uniform values and draw sizes of a frame, one line each.
std::string describe(const std::vector<gm::GpuCall>& calls) {
    std::ostringstream out;
    for (const gm::GpuCall& call : calls) {
        if (call.kind == gm::GpuCallKind::ShaderSet)
            out << "shader " << call.shader << "\n";
        else if (call.kind == gm::GpuCallKind::Uniform) {
            out << "  uniform " << call.name;
            for (double v : call.values) out << " " << v;
            out << "\n";
        } else if (call.kind == gm::GpuCallKind::Submit) {
            out << "  draw shader " << call.shader << " primitive " << call.primitive << " vertices "
                << call.vertex_count;
            // a 2D draw carries its vertices, six values each: its extent
            if (call.values.size() >= 6) {
                double left = call.values[0], right = left, top = call.values[1], bottom = top;
                for (std::size_t i = 0; i + 1 < call.values.size(); i += 6) {
                    left = std::min(left, call.values[i]);
                    right = std::max(right, call.values[i]);
                    top = std::min(top, call.values[i + 1]);
                    bottom = std::max(bottom, call.values[i + 1]);
                }
                out << " from " << left << "," << top << " to " << right << "," << bottom;
            }
            out << "\n";
        } else if (call.kind == gm::GpuCallKind::TargetSet)
            out << "target " << call.surface << "\n";
    }
    return out.str();
}

// Ends the process when a frame runs past the bound: a frame held in the
// driver would never come back to fail the test.
class FrameWatch {
public:
    explicit FrameWatch(std::string log) : log_(std::move(log)) {
        thread_ = std::thread([this] { watch(); });
    }
    ~FrameWatch() {
        done_ = true;
        thread_.join();
    }
    void frame_started(long frame) {
        started_ = Clock::now().time_since_epoch().count();
        frame_ = frame;
    }
    // What the run came to so far, printed should a frame overrun.
    void frames_so_far(double minutes, double longest, long resident_at_start) {
        minutes_ = minutes;
        longest_ = longest;
        resident_at_start_ = resident_at_start;
    }

private:
    void watch() {
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const Clock::time_point started{Clock::duration(started_.load())};
            if (started_.load() != 0 && Clock::now() - started > frame_bound) {
                std::fprintf(stderr, "frame %ld has run for more than %.0f s%s%s\n", frame_.load(), frame_bound.count(),
                             log_.empty() ? "" : "; the frame before it is in ", log_.c_str());
                std::fprintf(stderr,
                             "before it: %.1f min played, longest frame %.3f s, resident %ld KiB at the start, "
                             "%ld KiB now\n",
                             minutes_.load(), longest_.load(), resident_at_start_.load(), resident_kib());
                std::fflush(stderr);
                // where every thread stands, twice, to tell a stuck frame
                // from a slow one
                if (std::getenv("QIRNO_REAL_CLOCK_STACKS"))
                    for (int i = 0; i < 2; ++i) {
                        std::string command = "gdb -batch -ex 'thread apply all bt 30' -p ";
                        command += std::to_string(getpid());
                        command += " >&2 2>/dev/null";
                        [[maybe_unused]] const int status = std::system(command.c_str());
                        std::this_thread::sleep_for(std::chrono::seconds(10));
                    }
                std::_Exit(1);
            }
        }
    }

    std::string log_;
    std::atomic<bool> done_{false};
    std::atomic<Clock::rep> started_{0};
    std::atomic<long> frame_{0};
    std::atomic<double> minutes_{0.0};
    std::atomic<double> longest_{0.0};
    std::atomic<long> resident_at_start_{0};
    std::thread thread_;
};

TEST(RealClockPlay, PlaysInAWindowWithNoFrameRunningPastTheBound) {
    if (gm::platform_wants_headless(false))
        GTEST_SKIP() << "no display to open a window on";
    const double play_seconds = env_seconds("QIRNO_REAL_CLOCK_SECONDS", 130.0);
    const char* log_env = std::getenv("QIRNO_REAL_CLOCK_LOG");
    const std::string log = log_env ? log_env : "";

    gm::GpuConfig gpu;
    gpu.width = window_width;
    gpu.height = window_height;
    gpu.title = "QIRNO real-clock play";
    gpu.headless = false;
    gm::gpu_startup(gpu);
    qirno_test::pin_driver_libraries();
    qirno_startup();
    demo::demo_startup();
    if (!log.empty())
        gm::gpu_recorder_start();

    const Player player(SDL_GetWindowID(gm::detail::platform_state().window));
    const Clock::time_point start = Clock::now();
    Script script(player, start);
    FrameStretcher stretcher;
    FrameWatch watch(log);
    long frames = 0;
    long playing_frames = 0;
    Seconds longest{0.0};
    Clock::time_point frame_start = start;
    const long resident_at_start = resident_kib();
    bool quit_posted = false;

    gm::game_start(demo::room_start);
    gm::PlayHooks hooks;
    hooks.before_frame = [&] {
        frame_start = Clock::now();
        watch.frame_started(frames);
        if (!quit_posted && Seconds(frame_start - start).count() >= play_seconds) {
            player.quit();
            quit_posted = true;
        }
        script.post_due();
    };
    hooks.after_frame = [&] {
        longest = std::max(longest, Seconds(Clock::now() - frame_start));
        ++frames;
        watch.frames_so_far(Seconds(Clock::now() - start).count() / 60.0, longest.count(), resident_at_start);
        // the player hides the cursor while it plays and shows it paused
        if (gm::window_get_cursor() == gm::cr_none)
            ++playing_frames;
        if (!log.empty()) {
            std::ofstream(log) << "frame " << frames << "\n" << describe(gm::gpu_recorder_calls());
            gm::gpu_recorder_clear();
        }
        stretcher.stretch();
    };
    gm::game_play(hooks);
    const double played = Seconds(Clock::now() - start).count();
    const long resident_at_end = resident_kib();
    demo::demo_shutdown();
    qirno_shutdown();
    gm::engine_shutdown();
    gm::detail::asset_manifest_reset();

    std::printf("played %.1f min, %ld frames (%ld playing), longest frame %.3f s, resident %ld KiB at the start, "
                "%ld KiB at the end\n",
                played / 60.0, frames, playing_frames, longest.count(), resident_at_start, resident_at_end);
    EXPECT_GE(played, play_seconds);
    EXPECT_LT(longest, frame_bound);
    // the clicks between frames ended the pause, and Escape brought it back
    EXPECT_GT(playing_frames, 0);
    EXPECT_LT(playing_frames, frames);
}

} // namespace
