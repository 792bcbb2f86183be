/*
 * Turns the visible pixels of an instance's sprite into a box in room units and answers overlap
 * questions with such boxes. A query first finds the running instance, then checks its target,
 * then goes to instance_place_of, which calls back for_each_target for the candidates and
 * instance_mask_box for the moving instance and each candidate. The costly pixel scan is kept in
 * the game state's mask_bounds under the sprite id, and a kept entry is not compared with the
 * pixels again.
 */
#include "engine/game/collision_mask.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "engine/core/error.hpp"
#include "engine/core/sprite.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/instance_runtime.hpp"
#include "engine/game/object_registry.hpp"

namespace gm {
namespace detail {
namespace {

SpriteMaskBounds bounds_of(const SpriteImage& image) {
    SpriteMaskBounds bounds;
    // Left and top start past the last column and row, right and bottom at -1, so the first
    // visible pixel sets all four. In a 4x4 image whose only visible pixel is at column 2, row 1,
    // left becomes min(4, 2) = 2 and right max(-1, 2) = 2.
    bounds.left = image.width;
    bounds.top = image.height;
    for (const auto& frame : image.frames) {
        for (int row = 0; row < image.height; ++row) {
            const std::uint8_t* pixel = frame.data() + static_cast<std::size_t>(row) * image.width * 4;
            for (int column = 0; column < image.width; ++column, pixel += 4) {
                // The fourth byte is alpha; even an alpha of 1 counts as visible.
                if (pixel[3] == 0)
                    continue;
                bounds.visible = true;
                bounds.left = std::min(bounds.left, column);
                bounds.right = std::max(bounds.right, column);
                bounds.top = std::min(bounds.top, row);
                bounds.bottom = std::max(bounds.bottom, row);
            }
        }
    }
    return bounds;
}

// The sprite whose mask the instance has; none for no mask.
Sprite mask_sprite(const Object& inst) {
    // Tested before the id is used, or noone itself would be taken for a sprite id.
    if (inst.mask_index == noone)
        return Sprite{};
    return Sprite(inst.mask_index == -1 ? inst.sprite_index : inst.mask_index);
}

// [low, high) from a span of pixels [first, last + 1) about the origin,
// scaled; a negative scale mirrors it.
std::pair<double, double> place_span(double at, int first, int last, int origin, double scale) {
    // With at = 100, pixels 0 to 9 and origin 2, scale 1 gives [98, 108). Scale -1 gives a = 102
    // and b = 92, swapped to [92, 102).
    const double a = at + (first - origin) * scale;
    const double b = at + (last + 1 - origin) * scale;
    return a <= b ? std::pair{a, b} : std::pair{b, a};
}

} // namespace

// An instance id passes without a lookup: one that is no longer alive matches nothing later,
// rather than being an error.
void check_collision_target(InstanceId what, const char* caller) {
    if (what == all || what == noone || what >= first_instance_id)
        return;
    // The range is tested before the cast, so a value too large for ObjectIndex cannot narrow to
    // the index of a registered object.
    if (what < 0 || what > std::numeric_limits<ObjectIndex>::max() || !object_exists(static_cast<ObjectIndex>(what)))
        throw Error(std::string(caller) + ": " + std::to_string(what) + " is neither an instance nor an object");
}

void for_each_target(InstanceId what, const std::function<bool(Object&)>& visit) {
    if (what == noone)
        return;
    auto& state = game_state();
    // the order is not re-made while this reads it: no event runs here
    for (const auto* list : {&state.order, &state.created}) {
        for (Object* inst : *list) {
            // Dead instances can still be listed, so they are skipped. A false from visit ends the
            // whole walk, the created list included.
            if (inst->alive() && instance_matches(*inst, what) && !visit(*inst))
                return;
        }
    }
}

} // namespace detail

std::optional<MaskBox> instance_mask_box(const Object& inst, double x, double y) {
    const Sprite sprite = detail::mask_sprite(inst);
    const detail::SpriteImage* image = detail::sprite_image(sprite);
    if (image == nullptr)
        return std::nullopt;
    auto& cache = detail::game_state().mask_bounds;
    // A sprite without a visible pixel is cached too, so it is not scanned again on each query.
    auto found = cache.find(sprite.id);
    if (found == cache.end())
        found = cache.emplace(sprite.id, detail::bounds_of(*image)).first;
    const detail::SpriteMaskBounds& bounds = found->second;
    if (!bounds.visible)
        return std::nullopt;
    const auto [left, right] = detail::place_span(x, bounds.left, bounds.right, image->xoffset, inst.image_xscale);
    const auto [top, bottom] = detail::place_span(y, bounds.top, bounds.bottom, image->yoffset, inst.image_yscale);
    return MaskBox{left, top, right, bottom};
}

bool mask_boxes_meet(const MaskBox& a, const MaskBox& b) {
    // The comparisons are strict because the right and bottom edges lie outside the box: [-5, 5)
    // and [4, 14) meet, [-5, 5) and [5, 15) do not.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

namespace {

const Object& running_instance(const char* caller) {
    const Object* inst = self();
    if (inst == nullptr)
        throw Error(std::string(caller) + ": called outside an event");
    return *inst;
}

} // namespace

InstanceId instance_place(double x, double y, InstanceId what) {
    const Object& inst = running_instance("instance_place");
    detail::check_collision_target(what, "instance_place");
    // Nothing extra is ignored here; instance_place_of itself leaves out the running instance.
    return detail::instance_place_of(inst, x, y, what, [](const Object&) { return false; });
}

bool place_meeting(double x, double y, InstanceId what) {
    const Object& inst = running_instance("place_meeting");
    detail::check_collision_target(what, "place_meeting");
    return detail::instance_place_of(inst, x, y, what, [](const Object&) { return false; }) != noone;
}

} // namespace gm
