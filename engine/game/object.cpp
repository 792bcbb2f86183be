/*
 * Reads and writes an instance's variables by name, trying the built-in members first and the
 * instance's own table last. It also holds the out-of-line parts of alarms and depth, which report
 * to the shared game state: arming lists the instance there, and a changed depth raises a flag.
 */
#include "engine/game/object.hpp"

#include "engine/game/game_state.hpp"

#include <string>
#include <string_view>

namespace gm {
namespace {

// The writable built-ins that hold reals, by name.
double* real_builtin(Object& inst, std::string_view name) {
    if (name == "x")
        return &inst.x;
    if (name == "y")
        return &inst.y;
    if (name == "xstart")
        return &inst.xstart;
    if (name == "ystart")
        return &inst.ystart;
    if (name == "direction")
        return &inst.direction;
    if (name == "image_angle")
        return &inst.image_angle;
    if (name == "image_xscale")
        return &inst.image_xscale;
    if (name == "image_yscale")
        return &inst.image_yscale;
    // Null sends the caller on to its next lookup. `depth` is not found here because a write
    // through a plain pointer would skip Depth's assignment and its flag.
    return nullptr;
}

int* int_builtin(Object& inst, std::string_view name) {
    if (name == "sprite_index")
        return &inst.sprite_index;
    if (name == "mask_index")
        return &inst.mask_index;
    return nullptr;
}

bool read_only_builtin(std::string_view name) { return name == "id" || name == "object_index" || name == "layer"; }

} // namespace

// The caller tests `armed_` first, so setting it here keeps an instance from being listed twice.
void Alarms::arm() {
    armed_ = true;
    // before the runtime took the instance in (a constructor), it lists it
    if (owner_)
        detail::game_state().armed.push_back(owner_);
}

Depth& Depth::operator=(double value) {
    // Writing the same depth again, as an event may do every frame, asks for no re-sort.
    if (value != value_) {
        value_ = value;
        detail::game_state().depth_changed = true;
    }
    return *this;
}

std::size_t Alarms::index(int n) {
    // Runs before the cast, which would turn -1 into a huge index, and before arm(), so a bad
    // index arms nothing.
    if (n < 0 || n >= alarm_count)
        throw Error("alarm[" + std::to_string(n) + "]: alarms run 0 to " + std::to_string(alarm_count - 1));
    return static_cast<std::size_t>(n);
}

Value Object::variable_get(const std::string& name) const {
    // The lookups take a mutable Object because variable_set shares them; here their pointers are
    // only read.
    auto& self = const_cast<Object&>(*this);
    if (const double* real = real_builtin(self, name))
        return *real;
    if (const int* number = int_builtin(self, name))
        return static_cast<double>(*number);
    if (name == "visible")
        return visible;
    if (name == "depth")
        return static_cast<double>(depth);
    if (name == "id")
        return static_cast<double>(id_);
    if (name == "object_index")
        return static_cast<double>(object_index_);
    if (name == "layer")
        return static_cast<double>(layer_);
    auto found = variables_.find(name);
    // find() adds no entry, so reading a missing name does not make variable_exists true.
    return found == variables_.end() ? Value() : found->second;
}

void Object::variable_set(const std::string& name, const Value& value) {
    if (double* real = real_builtin(*this, name)) {
        *real = value.as_real();
        return;
    }
    // The cast drops the fraction: 2.9 is stored as 2.
    if (int* number = int_builtin(*this, name)) {
        *number = static_cast<int>(value.as_real());
        return;
    }
    if (name == "visible") {
        visible = value.as_bool();
        return;
    }
    if (name == "depth") {
        depth = value.as_real();
        return;
    }
    // Without this an "id" entry would land in the table, where variable_get never looks for that
    // name.
    if (read_only_builtin(name))
        throw Error("variable_instance_set: the built-in variable \"" + name + "\" is read-only");
    variables_[name] = value;
}

bool Object::variable_exists(const std::string& name) const {
    auto& self = const_cast<Object&>(*this);
    return real_builtin(self, name) || int_builtin(self, name) || name == "visible" || name == "depth" ||
           read_only_builtin(name) || variables_.count(name) != 0;
}

} // namespace gm
