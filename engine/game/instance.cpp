/*
 * Creates, finds, iterates and destroys the instances of the current room. The instances table
 * owns the live objects, while order, created and handlers hold plain pointers to them, so removal
 * from the table and from the lists happens in separate steps. While an IterationScope lives,
 * order stays fixed: new instances wait in created, dead ones are only marked, and order_commit
 * merges both when the outermost scope ends. Destroyed objects move to the graveyard, which keeps
 * those pointers valid until then. Public calls that can run game code finish with settle, where a
 * requested room change may take place.
 */
#include "engine/game/instance.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/error.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/instance_runtime.hpp"

namespace gm {
namespace detail {
namespace {

// Compares the depth copied at the last placement, not the current one, so setting a depth during
// an iteration can't upset the sorting of order. Equal depths fall back to the serial, which makes
// the order total.
bool runs_before(const Object* a, const Object* b) {
    const double da = InstanceAccess::sorted_depth(*a);
    const double db = InstanceAccess::sorted_depth(*b);
    if (da != db)
        return da > db;
    return InstanceAccess::serial(*a) < InstanceAccess::serial(*b);
}

// True only outside frames, iterations and events, when no caller up the stack is still using an
// instance.
bool top_level(const GameState& state) { return !state.in_frame && state.iterating == 0 && state.self == nullptr; }

// The binary search needs order already sorted by runs_before, and the new instance's sort key
// refreshed before it is compared.
void insert_in_order(GameState& state, Object* inst) {
    InstanceAccess::set_sorted_depth(*inst);
    state.order_changed = true;
    state.order.insert(std::upper_bound(state.order.begin(), state.order.end(), inst, runs_before), inst);
}

InstanceId create(GameState& state, double x, double y, double depth, int layer, ObjectIndex object, const Value& vars,
                  const std::function<void(Object&)>& creation_code) {
    const ObjectInfo& info = object_info(object);
    if (!vars.is_undefined() && !vars.is_struct())
        throw Error("instance_create: the variables must be a struct, not " + std::string(vars.type_name()));
    // ids name the instance in 32 bits wherever a game stores them
    if (state.next_id > static_cast<InstanceId>(std::numeric_limits<std::uint32_t>::max()))
        throw Error("instance_create: no instance ids are left");
    std::unique_ptr<Object> made = info.make();
    Object& inst = *made;
    inst.x = inst.xstart = x;
    inst.y = inst.ystart = y;
    // The depth must be set before init, which copies it as the sort key.
    InstanceAccess::set_depth(inst, depth);
    InstanceAccess::init(inst, state.next_id++, info, layer, state.next_serial++);
    // The table takes ownership, but the object itself doesn't move, so inst stays valid.
    state.instances.emplace(inst.id(), std::move(made));
    // Inserting into order now would shift the entries that a running loop reaches by index.
    if (state.iterating)
        state.created.push_back(&inst);
    else
        insert_in_order(state, &inst);

    if (vars.is_struct()) {
        for (const auto& [name, value] : *vars.as_struct()) inst.variable_set(name, value);
    }
    const InstanceId id = inst.id();
    {
        // The creator becomes other during Create; it is null when nothing was running.
        SelfScope scope(state, &inst, state.self);
        inst.on_create();
        // Create may have destroyed the instance, in which case its creation code is skipped.
        if (creation_code && inst.alive())
            creation_code(inst);
    }
    return id;
}

void settle(GameState& state) {
    if (top_level(state))
        room_change_if_pending(state);
}

} // namespace

// Ids start at first_instance_id and object indices lie below it, so a single number can name
// either.
bool instance_matches(const Object& inst, InstanceId what) {
    if (what == all)
        return true;
    if (what >= first_instance_id)
        return inst.id() == what;
    return object_is_kind_of(inst.object_index(), static_cast<ObjectIndex>(what));
}

IterationScope::IterationScope(GameState& state) : state_(state) { ++state.iterating; }

IterationScope::~IterationScope() {
    // With two nested scopes the inner end takes the count from 2 to 1 and does nothing; the outer
    // end reaches 0 and commits. Passing false leaves changed depths for a later commit that
    // re-sorts.
    if (--state_.iterating == 0)
        order_commit(state_, false);
}

// The steps depend on their order: dead entries go first, then the sort, then the insertions,
// which rely on a sorted list. The per-event lists are rebuilt last from the final order, so they
// run in the same sequence.
void order_commit(GameState& state, bool resort) {
    if (state.order_has_dead) {
        std::erase_if(state.order, [](Object* inst) { return !inst->alive(); });
        state.order_has_dead = false;
        state.order_changed = true;
    }
    if (resort) {
        state.depth_changed = false;
        for (Object* inst : state.order) InstanceAccess::set_sorted_depth(*inst);
        std::stable_sort(state.order.begin(), state.order.end(), runs_before);
        state.order_changed = true;
    }
    for (Object* inst : state.created) {
        if (inst->alive())
            insert_in_order(state, inst);
    }
    state.created.clear();
    // With nothing added, dropped or re-sorted, the per-event lists still match order and the
    // rebuild is saved.
    if (!state.order_changed)
        return;
    state.order_changed = false;
    for (auto& list : state.handlers) list.clear();
    for (Object* inst : state.order) {
        const ObjectInfo& info = InstanceAccess::info(*inst);
        for (std::size_t e = 0; e < state.handlers.size(); ++e) {
            if (info.handles_event(static_cast<Event>(e)))
                state.handlers[e].push_back(inst);
        }
    }
}

void run_clean_up(GameState& state, Object& inst) {
    // The flag is taken before the event runs, so Clean Up code that leads back here doesn't run
    // it again.
    if (!InstanceAccess::take_clean_up(inst))
        return;
    SelfScope scope(state, &inst, state.self);
    inst.on_clean_up();
}

// Moving the owning pointer keeps the object's address, so inst and the entries in order and
// created stay readable. The flag makes the next commit drop it from order.
void bury(GameState& state, Object& inst) {
    InstanceAccess::set_dead(inst);
    state.order_has_dead = true;
    auto found = state.instances.find(inst.id());
    if (found != state.instances.end()) {
        state.graveyard.push_back(std::move(found->second));
        state.instances.erase(found);
    }
}

// Frees the memory, so order_commit must have dropped the dead from order and created beforehand;
// only the alarm list is handled here.
void graveyard_free(GameState& state) {
    // dead instances leave the alarm list before their memory goes
    std::erase_if(state.armed, [](Object* inst) { return !inst->alive(); });
    state.graveyard.clear();
}

void with_each(InstanceId what, const std::function<bool(Object&)>& body) {
    auto& state = game_state();
    if (what >= first_instance_id) {
        // one instance: no walk over the others
        Object* inst = instance_find(what);
        if (inst && inst->alive()) {
            IterationScope hold(state);
            SelfScope scope(state, inst, state.self);
            body(*inst);
        }
        settle(state);
        return;
    }
    {
        IterationScope hold(state);
        // the order is fixed while the scope lives; instances made before
        // this with in the same phase wait in `created`, in creation order
        const std::size_t ordered = state.order.size();
        // Both counts are taken before the first body runs, so with 3 waiting instances a fourth
        // made by the body is not visited. Indexing also survives a reallocation of created when
        // the body adds to it.
        const std::size_t created = state.created.size();
        Object* const runner = state.self;
        auto visit = [&](Object* inst) {
            if (!inst->alive() || !instance_matches(*inst, what))
                return true;
            SelfScope scope(state, inst, runner);
            return body(*inst);
        };
        bool go_on = true;
        for (std::size_t i = 0; go_on && i < ordered; ++i) go_on = visit(state.order[i]);
        for (std::size_t i = 0; go_on && i < created; ++i) go_on = visit(state.created[i]);
    }
    // The block above has ended, so the iteration count is back down and a top-level call can
    // change rooms here.
    settle(state);
}

// An object index yields its first live instance, since the body stops the walk at once. Negative
// values, all included, find nothing and throw.
Object& target(InstanceId what, const char* function) {
    Object* found = nullptr;
    if (what >= first_instance_id) {
        found = instance_find(what);
    } else if (what >= 0) {
        with_each(what, [&](Object& inst) {
            found = &inst;
            return false;
        });
    }
    if (!found)
        throw Error(std::string(function) + ": " + std::to_string(what) + " names no instance");
    return *found;
}

} // namespace detail

InstanceId instance_create_layer(double x, double y, const std::string& layer, ObjectIndex object, const Value& vars) {
    auto& state = detail::game_state();
    const int layer_id = layer_get_id(layer);
    if (layer_id < 0)
        throw Error("instance_create_layer: the room has no layer \"" + layer + "\"");
    // The id is returned even if the instance was destroyed in its own Create or by the room
    // change in settle.
    const InstanceId id = detail::create(state, x, y, layer_get_depth(layer_id), layer_id, object, vars, {});
    detail::settle(state);
    return id;
}

InstanceId instance_create_depth(double x, double y, double depth, ObjectIndex object, const Value& vars) {
    auto& state = detail::game_state();
    const InstanceId id = detail::create(state, x, y, depth, -1, object, vars, {});
    detail::settle(state);
    return id;
}

namespace detail {
// Unlike the public creators this doesn't settle, so a room_goto made in a Create stays pending
// for the caller.
InstanceId instance_create_placed(double x, double y, int layer, ObjectIndex object,
                                  const std::function<void(Object&)>& creation_code) {
    auto& state = game_state();
    return create(state, x, y, layer_get_depth(layer), layer, object, undefined, creation_code);
}
} // namespace detail

void instance_destroy(InstanceId id) {
    auto& state = detail::game_state();
    if (id < first_instance_id) {
        // an object (with its descendants) or all: each of its instances
        if (id == all || id >= 0) {
            // The walk holds the order, so the nested calls only mark and bury; the list is
            // compacted once, when the outermost iteration ends.
            detail::with_each(id, [](Object& inst) {
                instance_destroy(inst.id());
                return true;
            });
        }
        return;
    }
    auto found = state.instances.find(id);
    if (found == state.instances.end())
        return;
    Object& inst = *found->second;
    if (!inst.alive())
        return;
    // Marked before Destroy runs, so a second destroy of the same instance from its own event
    // returns at the check above.
    detail::InstanceAccess::set_destroying(inst);
    {
        detail::SelfScope scope(state, &inst, state.self);
        inst.on_destroy();
    }
    detail::run_clean_up(state, inst);
    // Burying comes last, so Destroy and Clean Up can still find the instance by its id.
    detail::bury(state, inst);
    if (state.iterating == 0)
        detail::order_commit(state, false);
    detail::settle(state);
}

void instance_destroy() {
    Object* inst = detail::game_state().self;
    if (!inst)
        throw Error("instance_destroy: no instance runs an event here");
    instance_destroy(inst->id());
}

Object* instance_find(InstanceId id) {
    auto& state = detail::game_state();
    auto found = state.instances.find(id);
    return found == state.instances.end() ? nullptr : found->second.get();
}

bool instance_exists(InstanceId what) {
    if (what >= first_instance_id)
        return instance_find(what) != nullptr;
    // Other negative values, such as noone, name nothing and need no walk.
    if (what != all && what < 0)
        return false;
    bool any = false;
    detail::with_each(what, [&](Object&) {
        any = true;
        return false;
    });
    return any;
}

std::int64_t instance_number(ObjectIndex object) {
    std::int64_t count = 0;
    detail::with_each(object, [&](Object&) {
        ++count;
        return true;
    });
    return count;
}

InstanceId instance_nearest(double x, double y, ObjectIndex object) {
    InstanceId nearest = noone;
    double best = std::numeric_limits<double>::infinity();
    detail::with_each(object, [&](Object& inst) {
        const double d = std::hypot(inst.x - x, inst.y - y);
        // The strict comparison keeps the first on a tie: distances 5, 3, 3 pick the second
        // instance. The noone test accepts the first candidate even when its distance is infinite.
        if (d < best || nearest == noone) {
            best = d;
            nearest = inst.id();
        }
        return true;
    });
    return nearest;
}

Object* self() { return detail::game_state().self; }
Object* other() { return detail::game_state().other; }

Value variable_instance_get(InstanceId what, const std::string& name) {
    return detail::target(what, "variable_instance_get").variable_get(name);
}

void variable_instance_set(InstanceId what, const std::string& name, const Value& value) {
    detail::target(what, "variable_instance_set").variable_set(name, value);
}

bool variable_instance_exists(InstanceId what, const std::string& name) {
    return detail::target(what, "variable_instance_exists").variable_exists(name);
}

} // namespace gm
