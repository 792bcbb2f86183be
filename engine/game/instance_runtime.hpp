#pragma once

// The runtime's side of instances: their private state, the instance order
// and event dispatch. For engine/game only.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/game/game_state.hpp"
#include "engine/game/object.hpp"

namespace gm::detail {

// The one way into Object's private state.
struct InstanceAccess {
    static void init(Object& inst, InstanceId id, const ObjectInfo& info, int layer, std::uint64_t serial) {
        inst.id_ = id;
        inst.object_index_ = info.index;
        inst.info_ = &info;
        inst.layer_ = layer;
        inst.serial_ = serial;
        inst.sorted_depth_ = inst.depth;
        inst.alarm.owner_ = &inst;
        if (inst.alarm.armed_)
            game_state().armed.push_back(&inst);
    }
    // Sets the depth without asking for a re-sort (the runtime places the
    // instance itself).
    static void set_depth(Object& inst, double depth) { inst.depth.value_ = depth; }
    static const ObjectInfo& info(const Object& inst) { return *inst.info_; }
    static bool destroying(const Object& inst) { return inst.state_ == Object::State::destroying; }
    static void set_destroying(Object& inst) { inst.state_ = Object::State::destroying; }
    static void set_dead(Object& inst) { inst.state_ = Object::State::dead; }
    static bool take_clean_up(Object& inst) { return !std::exchange(inst.cleaned_up_, true); }
    static std::uint64_t serial(const Object& inst) { return inst.serial_; }
    static double sorted_depth(const Object& inst) { return inst.sorted_depth_; }
    static void set_sorted_depth(Object& inst) { inst.sorted_depth_ = inst.depth; }
    // Takes the instance off the list of running alarms (the caller drops it
    // from the list) when it is dead or its alarms all ran down.
    static bool alarms_done(Object& inst) {
        bool running = false;
        for (double alarm : inst.alarm.values_) running = running || alarm > 0.0;
        if (running && inst.alive())
            return false;
        inst.alarm.armed_ = false;
        return true;
    }
    // Counts the alarms down one step; calls fire(n) for each that reached 0.
    template <class Fire>
    static void count_down(Object& inst, Fire&& fire) {
        auto& values = inst.alarm.values_;
        for (int n = 0; n < alarm_count; ++n) {
            double& alarm = values[static_cast<std::size_t>(n)];
            if (alarm <= 0.0)
                continue;
            alarm -= 1.0;
            if (alarm <= 0.0) {
                alarm = -1.0;
                fire(n);
            }
        }
        // after the handlers, which may set alarms again
        bool armed = false;
        for (double alarm : values) armed = armed || alarm > 0.0;
        inst.alarm.armed_ = armed;
    }
};

// Runs body with self (and other) set to the given instances, restoring
// them after, also when body throws.
class SelfScope {
public:
    SelfScope(GameState& state, Object* self, Object* other) : state_(state), self_(state.self), other_(state.other) {
        state.self = self;
        state.other = other;
    }
    ~SelfScope() {
        state_.self = self_;
        state_.other = other_;
    }
    SelfScope(const SelfScope&) = delete;
    SelfScope& operator=(const SelfScope&) = delete;

private:
    GameState& state_;
    Object* self_;
    Object* other_;
};

// Holds the instance order fixed while it lives; the outermost one merges
// what was made and drops what was destroyed when it ends.
class IterationScope {
public:
    explicit IterationScope(GameState& state);
    ~IterationScope();
    IterationScope(const IterationScope&) = delete;
    IterationScope& operator=(const IterationScope&) = delete;

private:
    GameState& state_;
};

// Merges created instances into the order and drops dead ones; re-sorts
// when `resort` (an instance's depth moved since the last sort). Rebuilds
// the per-event lists when the order changed.
void order_commit(GameState& state, bool resort);

// Whether inst is one of the instances `what` names: all, an instance id,
// or an object and its descendants.
bool instance_matches(const Object& inst, InstanceId what);

// Runs Clean Up of inst once, with self set.
void run_clean_up(GameState& state, Object& inst);
// Moves the instances whose Clean Up ran out of the live table into the
// graveyard, where they stay readable until graveyard_free.
void bury(GameState& state, Object& inst);
void graveyard_free(GameState& state);

// Makes a placed instance of a starting room on one of its layers, running
// its creation code right after its Create.
InstanceId instance_create_placed(double x, double y, int layer, ObjectIndex object,
                                  const std::function<void(Object&)>& creation_code);

// The end of the current room: Clean Up for every instance, then all are gone.
void room_end(GameState& state);
// Runs a pending room_goto, if any, when no iteration holds the order.
void room_change_if_pending(GameState& state);

} // namespace gm::detail
