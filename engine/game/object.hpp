#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/ds.hpp"
#include "engine/core/value.hpp"
#include "engine/gpu/surface.hpp" // noone

namespace gm {

// Instance ids and the engine's special instance values. Ids start above
// every object index, so one number can name either (instance_exists).
using InstanceId = std::int64_t;
inline constexpr InstanceId all = -3;
inline constexpr InstanceId first_instance_id = 100001;

// The engine's object index of an object class (object_add), -1 for none.
using ObjectIndex = int;

inline constexpr int alarm_count = 12;

// The events an instance receives, as the runtime dispatches them. Begin
// Step to Draw GUI run once per frame (game_frame); Create, Destroy and
// Clean Up run where the instance's life says so.
enum class Event {
    begin_step,
    alarm,
    global_left_pressed,
    global_left_released,
    global_right_pressed,
    global_right_released,
    step,
    end_step,
    draw_begin,
    draw,
    draw_end,
    draw_post,
    draw_gui,
    async_save_load,
    async_image_loaded,
    count
};

class Object;

namespace detail {
struct ObjectInfo;
struct InstanceAccess;
} // namespace detail

// An instance's alarms, read and written as alarm[n]. Each counts down by
// one per step while above 0; the Alarm event runs when it reaches 0 and
// the alarm is then -1 (off). Reaching an alarm for writing puts the
// instance on the runtime's list of instances whose alarms run, until they
// all ran down, so idle instances cost the frame nothing. An index outside
// 0 to alarm_count - 1 is a gm::Error.
class Alarms {
public:
    double& operator[](int n) {
        const std::size_t i = index(n);
        if (!armed_)
            arm();
        return values_[i];
    }
    double operator[](int n) const { return values_[index(n)]; }

private:
    friend struct detail::InstanceAccess;
    static std::size_t index(int n);
    void arm();
    bool armed_ = false;      // on the runtime's list
    Object* owner_ = nullptr; // set when the runtime takes the instance in
    std::array<double, alarm_count> values_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// An instance's depth, read as a number. Setting a new one re-sorts the
// instance order once, with the next frame's alarms.
class Depth {
public:
    Depth() = default;
    Depth(const Depth&) = default;
    Depth& operator=(double value);
    // a depth copied from another instance is a set like any other
    Depth& operator=(const Depth& other) { return *this = other.value_; }
    Depth& operator+=(double delta) { return *this = value_ + delta; }
    Depth& operator-=(double delta) { return *this = value_ - delta; }
    operator double() const { return value_; }

private:
    friend struct detail::InstanceAccess;
    double value_ = 0.0;
};

// One instance of an object of the game. An object is a C++ class derived
// from gm::Object (or from its parent object's class), registered with
// object_add. Its events are the virtual handlers below: a handler a class
// does not override is its parent's, and `event_inherited()` is an explicit
// call of the parent class's handler (`Parent::on_step()`). Handlers must be
// public overrides, so that object_add can tell which events a class
// handles and skip the others in the frame loop.
//
// Instances are made only by instance_create_layer / instance_create_depth
// and room starts, never by hand; the runtime owns them. A destroyed
// instance stays in memory until the end of the frame (or of the room), so a
// pointer held during an event stays readable, but other code keeps ids.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual void on_create() {}
    virtual void on_destroy() {}
    virtual void on_clean_up() {}
    virtual void on_begin_step() {}
    // `number` is the alarm that reached 0, 0 to alarm_count - 1.
    virtual void on_alarm(int number) { (void)number; }
    // The global mouse events: a button went down or up anywhere this frame.
    virtual void on_global_left_pressed() {}
    virtual void on_global_left_released() {}
    virtual void on_global_right_pressed() {}
    virtual void on_global_right_released() {}
    virtual void on_step() {}
    virtual void on_end_step() {}
    virtual void on_draw_begin() {}
    virtual void on_draw() {}
    virtual void on_draw_end() {}
    virtual void on_draw_post() {}
    virtual void on_draw_gui() {}
    // The map holds "id" and "status" of a finished load or save; it is
    // destroyed after every instance had its event.
    virtual void on_async_save_load(DsMap async_load) { (void)async_load; }
    // The map holds "id" (the sprite) and "status" of an image a loader
    // finished in the background.
    virtual void on_async_image_loaded(DsMap async_load) { (void)async_load; }

    // ---- the engine's built-in instance variables ----
    // What every frame reads of every instance comes first, in one cache
    // line with the object's table pointer: position, depth, the runtime's
    // sorted depth and life, visibility and whether the alarms run.
    double x = 0.0;
    double y = 0.0;
    Depth depth; // the layer's depth at creation; higher runs first

private:
    enum class State : std::uint8_t { alive, destroying, dead };
    double sorted_depth_ = 0.0; // the depth the instance order was sorted by
    State state_ = State::alive;

public:
    bool visible = true; // the Draw events skip invisible instances
    Alarms alarm;
    double xstart = 0.0;
    double ystart = 0.0;
    double direction = 0.0; // degrees
    double image_angle = 0.0;
    double image_xscale = 1.0;
    double image_yscale = 1.0;
    int sprite_index = -1;
    int mask_index = -1;

    // Unique, never reused while the engine runs, below 2^32.
    InstanceId id() const { return id_; }
    ObjectIndex object_index() const { return object_index_; }
    // The layer id the instance was created on; -1 for instance_create_depth.
    int layer() const { return layer_; }
    // False once instance_destroy ran (or the room ended).
    bool alive() const { return state_ == State::alive; }

    // Variables by name. The built-in ones (x, y, xstart, ystart, direction,
    // image_angle, image_xscale, image_yscale, depth, sprite_index,
    // mask_index, visible, id, object_index, layer) read the members above;
    // id, object_index and layer are read-only. Any other name is a table
    // entry; a missing one reads as undefined.
    Value variable_get(const std::string& name) const;
    void variable_set(const std::string& name, const Value& value);
    bool variable_exists(const std::string& name) const;

private:
    friend struct detail::InstanceAccess;

    InstanceId id_ = noone;
    ObjectIndex object_index_ = -1;
    int layer_ = -1;
    bool cleaned_up_ = false;
    std::uint64_t serial_ = 0; // creation order
    const detail::ObjectInfo* info_ = nullptr;
    std::unordered_map<std::string, Value> variables_;
};

} // namespace gm
