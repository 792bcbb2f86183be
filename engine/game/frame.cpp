#include "engine/game/frame.hpp"

#include "engine/core/async.hpp"
#include "engine/core/error.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/instance_runtime.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/keys.hpp"

namespace gm {
namespace detail {
namespace {

// Runs one phase over the instance order as it stands at the phase's start.
template <class Call>
void run_phase(GameState& state, Event event, bool visible_only, Call&& call) {
    {
        IterationScope hold(state);
        const std::size_t count = state.order.size();
        for (std::size_t i = 0; i < count; ++i) {
            Object* inst = state.order[i];
            if (!InstanceAccess::info(*inst).handles_event(event) || !inst->alive())
                continue;
            if (visible_only && !inst->visible)
                continue;
            SelfScope scope(state, inst, nullptr);
            call(*inst);
        }
    }
    room_change_if_pending(state);
}

void run_alarms(Object& inst) {
    for (int n = 0; n < alarm_count && inst.alive(); ++n) {
        double& alarm = inst.alarm[static_cast<std::size_t>(n)];
        if (alarm <= 0.0)
            continue;
        alarm -= 1.0;
        if (alarm <= 0.0) {
            alarm = -1.0;
            inst.on_alarm(n);
        }
    }
}

// Alarms count down in instances without an Alarm event as well, so a
// parent that reads alarm[] sees the same numbers.
void count_down_alarms(GameState& state) {
    {
        IterationScope hold(state);
        const std::size_t count = state.order.size();
        for (std::size_t i = 0; i < count; ++i) {
            Object* inst = state.order[i];
            if (!inst->alive())
                continue;
            if (!InstanceAccess::info(*inst).handles_event(Event::alarm)) {
                for (double& alarm : inst->alarm) {
                    if (alarm > 0.0) {
                        alarm -= 1.0;
                        if (alarm <= 0.0)
                            alarm = -1.0;
                    }
                }
                continue;
            }
            SelfScope scope(state, inst, nullptr);
            run_alarms(*inst);
        }
    }
    room_change_if_pending(state);
}

struct FrameFlag {
    explicit FrameFlag(GameState& state) : state_(state) { state.in_frame = true; }
    ~FrameFlag() { state_.in_frame = false; }
    FrameFlag(const FrameFlag&) = delete;
    FrameFlag& operator=(const FrameFlag&) = delete;
    GameState& state_;
};

} // namespace
} // namespace detail

void game_start(int room) {
    auto& state = detail::game_state();
    if (state.in_frame || state.iterating || state.self)
        throw Error("game_start: called from inside the game");
    room_goto(room);
}

void game_frame() {
    auto& state = detail::game_state();
    if (state.in_frame || state.iterating || state.self)
        throw Error("game_frame: called from inside the game");
    platform_pump_events();
    {
        detail::FrameFlag frame(state);
        detail::order_commit(state, true);
        async_deliver([&](DsMap async_load) {
            detail::run_phase(state, Event::async_save_load, false,
                              [&](Object& inst) { inst.on_async_save_load(async_load); });
        });
        detail::run_phase(state, Event::begin_step, false, [](Object& inst) { inst.on_begin_step(); });
        detail::count_down_alarms(state);
        if (platform_mouse_button_pressed(mb_left))
            detail::run_phase(state, Event::global_left_pressed, false,
                              [](Object& inst) { inst.on_global_left_pressed(); });
        detail::run_phase(state, Event::step, false, [](Object& inst) { inst.on_step(); });
        detail::run_phase(state, Event::end_step, false, [](Object& inst) { inst.on_end_step(); });
        detail::run_phase(state, Event::draw_begin, true, [](Object& inst) { inst.on_draw_begin(); });
        detail::run_phase(state, Event::draw, true, [](Object& inst) { inst.on_draw(); });
        detail::run_phase(state, Event::draw_end, true, [](Object& inst) { inst.on_draw_end(); });
        detail::run_phase(state, Event::draw_post, true, [](Object& inst) { inst.on_draw_post(); });
        detail::run_phase(state, Event::draw_gui, true, [](Object& inst) { inst.on_draw_gui(); });
    }
    detail::graveyard_free(state);
}

void game_end() {
    auto& state = detail::game_state();
    if (state.in_frame || state.iterating || state.self)
        throw Error("game_end: called from inside the game");
    state.pending_room = -1;
    detail::room_end(state);
    detail::graveyard_free(state);
}

} // namespace gm
