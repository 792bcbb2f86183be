#pragma once

// Motion planning on the collision masks (collision_mask.hpp): a step toward
// a goal that steers around the instances of an object.

#include "engine/game/object.hpp"

namespace gm {

// How mp_potential_step_object steers: the most the heading (`direction`)
// may turn in one step, in degrees (default 30); the degrees between the
// directions it tries (10); how many steps along a direction must be free
// for it to count as a way (3); and whether the instance turns without
// moving when no way is free (true). A negative maximum, a rotation step
// not above 0, a look-ahead below 1 or a non-finite value is a gm::Error,
// and the settings stay as they were.
void mp_potential_settings(double maxrot, double rotstep, double ahead, bool onspot);

// Takes one step of `stepsize` for the running instance toward (xgoal,
// ygoal), keeping its mask off the masks of the instances of `obj` (an
// object and its descendants, an instance id, or `all`; never itself).
// Returns whether the instance is at the goal afterwards.
//
//   - A goal within one step, where the instance fits, is reached at once.
//   - Otherwise the direction of the goal is taken when the look-ahead
//     along it is free, whatever the heading was: the instance moves
//     exactly `stepsize` toward the goal. (No look-ahead, in any direction,
//     reaches farther than the goal is, beyond the one step itself.)
//   - Otherwise it looks for a way among the directions turned from the
//     goal's by whole rotation steps, out to 180 degrees. With its heading
//     turned to one side of the goal (by half a rotation step or more) it
//     tries that side first, all the way round, so it keeps going round a
//     blocker on one side; facing the goal it tries the nearest turns
//     first, left before right. The heading turns toward the way found, by
//     at most the maximum rotation, and the instance steps along the new
//     heading when that step is free.
//   - When none is free, or the turned step is not, the instance turns by
//     the maximum rotation on the spot (if the settings allow; else it
//     neither turns nor moves) and stays.
//
// `direction` is set to the heading taken. Masks the instance already
// overlaps where it stands do not hold it back, so it can walk out of
// them; no other move ends on another mask. An instance without a mask
// moves as if nothing were there. A step of 0 or less moves nothing and
// turns nothing. A non-finite argument, no running instance or an object
// that does not exist is a gm::Error.
bool mp_potential_step_object(double xgoal, double ygoal, double stepsize, InstanceId obj);

} // namespace gm
