#include "engine/game/motion.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/core/math.hpp"
#include "engine/game/collision_mask.hpp"
#include "engine/game/game_state.hpp"
#include "engine/game/instance.hpp"

namespace gm {
namespace {

double wrap_degrees(double degrees) {
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

// The turn from `from` to `to`, in (-180, 180]; positive is counter-clockwise
// on screen, as the engine's directions run.
double turn_between(double from, double to) {
    const double turn = wrap_degrees(to - from);
    return turn > 180.0 ? turn - 360.0 : turn;
}

// The engine's directions: 0 is to the right, 90 up the screen (y down).
double direction_to(double x1, double y1, double x2, double y2) { return wrap_degrees(darctan2(y1 - y2, x2 - x1)); }

void require_finite(double value, const char* what) {
    if (!std::isfinite(value))
        throw Error(std::string("mp_potential_step_object: ") + what + " " + std::to_string(value) + " is not finite");
}

// One call's view of the room: where the mover may stand.
class Mover {
public:
    Mover(Object& inst, InstanceId avoid) : inst_(inst), avoid_(avoid) {
        // masks it stands on already do not hold it back
        if (const std::optional<MaskBox> box = instance_mask_box(inst, inst.x, inst.y)) {
            detail::for_each_target(avoid, [&](Object& other) {
                const std::optional<MaskBox> at = instance_mask_box(other, other.x, other.y);
                if (&other != &inst && at && mask_boxes_meet(*box, *at))
                    standing_on_.push_back(&other);
                return true;
            });
        }
    }

    bool free_at(double x, double y) const {
        return detail::instance_place_of(inst_, x, y, avoid_, [this](const Object& other) {
                   return std::find(standing_on_.begin(), standing_on_.end(), &other) != standing_on_.end();
               }) == noone;
    }
    // The place `reach` along `direction`.
    std::pair<double, double> along(double direction, double reach) const {
        return {inst_.x + reach * dcos(direction), inst_.y - reach * dsin(direction)};
    }

private:
    Object& inst_;
    InstanceId avoid_;
    std::vector<const Object*> standing_on_;
};

} // namespace

void mp_potential_settings(double maxrot, double rotstep, double ahead, bool onspot) {
    if (!std::isfinite(maxrot) || maxrot < 0.0)
        throw Error("mp_potential_settings: the maximum rotation " + std::to_string(maxrot) +
                    " is not a finite number of degrees of at least 0");
    if (!std::isfinite(rotstep) || rotstep <= 0.0)
        throw Error("mp_potential_settings: the rotation step " + std::to_string(rotstep) +
                    " is not a finite number of degrees above 0");
    if (!std::isfinite(ahead) || ahead < 1.0 || ahead > 1000.0)
        throw Error("mp_potential_settings: the look-ahead " + std::to_string(ahead) + " is not 1 to 1000 steps");
    auto& settings = detail::game_state().potential;
    settings.max_rotation = maxrot;
    settings.rotation_step = rotstep;
    settings.ahead = static_cast<int>(ahead);
    settings.on_spot = onspot;
}

bool mp_potential_step_object(double xgoal, double ygoal, double stepsize, InstanceId obj) {
    require_finite(xgoal, "the goal's x");
    require_finite(ygoal, "the goal's y");
    require_finite(stepsize, "the step");
    Object* inst = self();
    if (inst == nullptr)
        throw Error("mp_potential_step_object: called outside an event");
    detail::check_collision_target(obj, "mp_potential_step_object");
    const detail::PotentialSettings& settings = detail::game_state().potential;

    const double dx = xgoal - inst->x;
    const double dy = ygoal - inst->y;
    const double distance = std::hypot(dx, dy);
    if (distance == 0.0)
        return true;
    if (stepsize <= 0.0)
        return false;

    const Mover mover(*inst, obj);
    const double goal_direction = direction_to(inst->x, inst->y, xgoal, ygoal);
    if (distance <= stepsize && mover.free_at(xgoal, ygoal)) {
        inst->x = xgoal;
        inst->y = ygoal;
        inst->direction = goal_direction;
        return true;
    }

    // no look-ahead reaches past the goal's distance, only the step itself may
    const double farthest = std::max(stepsize, distance);
    auto way_free = [&](double direction) {
        for (int k = 1; k <= settings.ahead; ++k) {
            const double reach = std::min(k * stepsize, farthest);
            const auto [x, y] = mover.along(direction, reach);
            if (!mover.free_at(x, y))
                return false;
            if (reach == farthest)
                break;
        }
        return true;
    };
    // straight at the goal: along the line itself, so the step is exact
    if (distance > stepsize) {
        bool open = true;
        for (int k = 1; k <= settings.ahead && open; ++k) {
            const double reach = std::min(k * stepsize, distance);
            open = mover.free_at(inst->x + dx * (reach / distance), inst->y + dy * (reach / distance));
            if (reach == distance)
                break;
        }
        if (open) {
            inst->x += dx * (stepsize / distance);
            inst->y += dy * (stepsize / distance);
            inst->direction = goal_direction;
            return false;
        }
    }

    const double heading = inst->direction;
    // The first free direction turned to one side (+1 left, -1 right).
    auto first_way = [&](double turn) -> std::optional<double> {
        for (int k = 1; k * settings.rotation_step <= 180.0; ++k) {
            const double direction = wrap_degrees(goal_direction + turn * k * settings.rotation_step);
            if (way_free(direction))
                return direction;
        }
        return std::nullopt;
    };
    const double facing = turn_between(goal_direction, heading);
    // Already turned to one side, it keeps going round that side, so it does
    // not swing back and forth in front of a blocker. Facing the goal, it
    // (within half a rotation step)
    // takes the nearer way, the left one on a tie.
    const bool facing_goal = std::fabs(facing) < settings.rotation_step / 2.0;
    const double side = facing < 0.0 && !facing_goal ? -1.0 : 1.0;
    std::optional<double> way;
    if (!facing_goal) {
        way = first_way(side);
        if (!way)
            way = first_way(-side);
    } else {
        for (int k = 1; !way && k * settings.rotation_step <= 180.0; ++k) {
            for (double turn : {1.0, -1.0}) {
                const double direction = wrap_degrees(goal_direction + turn * k * settings.rotation_step);
                if (way_free(direction)) {
                    way = direction;
                    break;
                }
            }
        }
    }

    double turned = wrap_degrees(heading + side * settings.max_rotation);
    if (way) {
        const double turn = turn_between(heading, *way);
        turned = std::fabs(turn) <= settings.max_rotation
                     ? *way
                     : wrap_degrees(heading + std::copysign(settings.max_rotation, turn));
        const auto [x, y] = mover.along(turned, stepsize);
        if (mover.free_at(x, y)) {
            inst->x = x;
            inst->y = y;
            inst->direction = turned;
            return inst->x == xgoal && inst->y == ygoal;
        }
    }
    if (settings.on_spot)
        inst->direction = turned;
    return false;
}

} // namespace gm
