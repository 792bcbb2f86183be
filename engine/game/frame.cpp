#include "engine/game/frame.hpp"

#include "engine/core/async.hpp"
#include "engine/core/error.hpp"
#include "engine/game/debug_overlay.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/game_time.hpp"
#include "engine/game/gui.hpp"
#include "engine/game/instance_runtime.hpp"
#include "engine/platform/events.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/keys.hpp"

namespace gm {
namespace detail {
namespace {

// Runs one phase over the instances that handle its event, as they stand
// at the phase's start.
template <class Call>
void run_phase(GameState& state, Event event, bool visible_only, Call&& call) {
    {
        IterationScope hold(state);
        // one scope for the phase: self is set with one store per instance
        // (a scope per instance made a load of both after two stores, which
        // the processor cannot forward and which cost more than the call)
        SelfScope scope(state, nullptr, nullptr);
        const auto& list = state.handlers[static_cast<std::size_t>(event)];
        const std::size_t count = list.size();
        for (std::size_t i = 0; i < count; ++i) {
            Object* inst = list[i];
            if (!inst->alive() || (visible_only && !inst->visible))
                continue;
            // with-loops inside restore self and other themselves
            state.self = inst;
            call(*inst);
        }
    }
    room_change_if_pending(state);
}

// Counts down the alarms of the instances on the alarm list (also of those
// without an Alarm event, so a parent that reads alarm[] sees the same
// numbers), in the order they were armed, then re-sorts the instance order
// if a depth was set, so the order from Step on follows it.
void count_down_alarms(GameState& state) {
    {
        IterationScope hold(state);
        SelfScope scope(state, nullptr, nullptr);
        // instances armed during the pass wait for the next frame
        const std::size_t count = state.armed.size();
        for (std::size_t i = 0; i < count; ++i) {
            Object* inst = state.armed[i];
            if (!inst->alive())
                continue;
            state.self = inst;
            if (!InstanceAccess::info(*inst).handles_event(Event::alarm)) {
                InstanceAccess::count_down(*inst, [](int) {});
                continue;
            }
            InstanceAccess::count_down(*inst, [inst](int n) {
                if (inst->alive())
                    inst->on_alarm(n);
            });
        }
    }
    std::erase_if(state.armed, [](Object* inst) { return InstanceAccess::alarms_done(*inst); });
    if (state.depth_changed)
        order_commit(state, true);
    room_change_if_pending(state);
}

// The global mouse events of the buttons that went down or up this frame.
void run_mouse_events(GameState& state) {
    if (platform_mouse_button_pressed(mb_left))
        run_phase(state, Event::global_left_pressed, false, [](Object& inst) { inst.on_global_left_pressed(); });
    if (platform_mouse_button_released(mb_left))
        run_phase(state, Event::global_left_released, false, [](Object& inst) { inst.on_global_left_released(); });
    if (platform_mouse_button_pressed(mb_right))
        run_phase(state, Event::global_right_pressed, false, [](Object& inst) { inst.on_global_right_pressed(); });
    if (platform_mouse_button_released(mb_right))
        run_phase(state, Event::global_right_released, false, [](Object& inst) { inst.on_global_right_released(); });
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
    detail::debug_overlay_record(state.gui, delta_time());
    {
        detail::FrameFlag frame(state);
        detail::order_commit(state, false);
        async_deliver([&](DsMap async_load) {
            detail::run_phase(state, Event::async_save_load, false,
                              [&](Object& inst) { inst.on_async_save_load(async_load); });
        });
        async_deliver_images_loaded([&](DsMap async_load) {
            detail::run_phase(state, Event::async_image_loaded, false,
                              [&](Object& inst) { inst.on_async_image_loaded(async_load); });
        });
        detail::run_phase(state, Event::begin_step, false, [](Object& inst) { inst.on_begin_step(); });
        detail::count_down_alarms(state);
        detail::run_mouse_events(state);
        detail::run_phase(state, Event::step, false, [](Object& inst) { inst.on_step(); });
        detail::run_phase(state, Event::end_step, false, [](Object& inst) { inst.on_end_step(); });
        detail::run_phase(state, Event::draw_begin, true, [](Object& inst) { inst.on_draw_begin(); });
        detail::run_phase(state, Event::draw, true, [](Object& inst) { inst.on_draw(); });
        detail::run_phase(state, Event::draw_end, true, [](Object& inst) { inst.on_draw_end(); });
        {
            // Post Draw draws in window pixels, whatever camera Draw left set:
            // under a 3D view a full-window quad lands somewhere in the world
            const detail::GuiScope window(detail::GuiScope::View::Window);
            detail::run_phase(state, Event::draw_post, true, [](Object& inst) { inst.on_draw_post(); });
        }
        {
            const detail::GuiScope gui;
            detail::run_phase(state, Event::draw_gui, true, [](Object& inst) { inst.on_draw_gui(); });
        }
        detail::debug_overlay_draw(state.gui);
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
