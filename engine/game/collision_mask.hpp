#pragma once

// 2D collision masks. An instance's mask is the sprite mask_index names, or
// its sprite_index while mask_index is -1; mask_index noone (or no sprite
// either way) means no mask: such an instance meets nothing and nothing
// meets it. A mask is the box around the sprite's pixels that are not fully
// transparent, over all its frames, placed by the sprite's origin and
// scaled by image_xscale and image_yscale about it. It does not turn with
// image_angle. A sprite without any visible pixel gives no mask.
//
// Boxes are half-open in room units: a 10-pixel-wide mask at x = 0 with its
// origin at 5 covers [-5, 5), so two such instances 10 apart touch but do
// not meet.

#include <functional>
#include <optional>

#include "engine/game/object.hpp"

namespace gm {

struct MaskBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// The instance's mask as it would be with its origin at (x, y); empty when
// it has no mask.
std::optional<MaskBox> instance_mask_box(const Object& inst, double x, double y);
// Whether two boxes share any area (touching edges do not).
bool mask_boxes_meet(const MaskBox& a, const MaskBox& b);

// Whether the running instance, moved to (x, y), would meet an instance of
// `what` other than itself: an instance id, an object (its instances and
// its descendants'), `all`, or noone (never). Outside an event, or for an
// object that does not exist, a gm::Error.
bool place_meeting(double x, double y, InstanceId what);
// The first such instance in instance order, else noone.
InstanceId instance_place(double x, double y, InstanceId what);

namespace detail {
// As instance_place, for `inst` rather than the running instance; skips the
// instances `ignore` accepts.
template <class Ignore>
InstanceId instance_place_of(const Object& inst, double x, double y, InstanceId what, Ignore&& ignore);
// Checks `what` for the collision queries; `caller` names the function.
void check_collision_target(InstanceId what, const char* caller);
// Calls visit on every live instance of `what`, in instance order (those
// made during the running phase last), until it returns false.
void for_each_target(InstanceId what, const std::function<bool(Object&)>& visit);
} // namespace detail

template <class Ignore>
InstanceId detail::instance_place_of(const Object& inst, double x, double y, InstanceId what, Ignore&& ignore) {
    const std::optional<MaskBox> box = instance_mask_box(inst, x, y);
    if (!box)
        return noone;
    InstanceId found = noone;
    for_each_target(what, [&](Object& target) {
        if (&target == &inst || ignore(target))
            return true;
        const std::optional<MaskBox> other = instance_mask_box(target, target.x, target.y);
        if (other && mask_boxes_meet(*box, *other)) {
            found = target.id();
            return false;
        }
        return true;
    });
    return found;
}

} // namespace gm
