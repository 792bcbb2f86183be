#pragma once

#include "qirno/collision/collision_math.hpp"
#include "qirno/math/vec3.hpp"

#include <memory>
#include <optional>
#include <type_traits>

class QIRNO_Collider;

// Where a ray cast hit: the ray parameter t, so that Point is Origin +
// Direction * t (a distance only for a unit Direction), the point and the
// surface normal there. Point and Normal are empty until a hit fills them.
class QIRNO_RaycastResult {
public:
    double Distance = 0.0;
    std::optional<QIRNO_Vec3> Point;
    std::optional<QIRNO_Vec3> Normal;

    // Back to no hit: Distance 0, Point and Normal empty. Returns this record.
    // Inline: every cast that asks for a record starts with it.
    QIRNO_RaycastResult& Reset() {
        Distance = 0.0;
        // Empty optionals made afresh rather than reset(): reset() tests
        // whether each holds a value, and after a run of casts that is
        // whether the last one hit, a branch a predictor cannot learn. The
        // values are trivially destructible, so nothing is skipped.
        std::construct_at(&Point);
        std::construct_at(&Normal);
        return *this;
    }
};

namespace qirno::detail {

// A cast's record written once, after every input has been read: a miss
// resets it, a hit gives it all three fields (what a reset and then the
// hit's fields leave). Inputs read first may lie in the record itself (a
// ray cast from the last hit's point), and nothing a cast reads needs
// reading again after the record's stores.
inline bool cast_missed(QIRNO_RaycastResult* result) {
    if (result != nullptr)
        result->Reset();
    return false;
}
inline void cast_hit(QIRNO_RaycastResult& result, double distance, const QIRNO_Vec3& point, const QIRNO_Vec3& normal) {
    result.Distance = distance;
    // made afresh, as Reset does: the optionals' old state is not asked
    std::construct_at(&result.Point, point);
    std::construct_at(&result.Normal, normal);
}

} // namespace qirno::detail

static_assert(std::is_trivially_destructible_v<std::optional<QIRNO_Vec3>>,
              "QIRNO_RaycastResult makes its optionals afresh over the old ones");

// A ray from Origin along Direction, which need not have unit length (the
// sphere's cast expects it to). The ray holds the caller's vectors, not
// copies: moving the vector the ray was made from moves the ray. A copy of a
// ray shares them too. A null vector (one left out) is reported as a
// QIRNO_Exception when the ray is used.
class QIRNO_Ray {
public:
    QIRNO_Ray() = default;
    QIRNO_Ray(std::shared_ptr<QIRNO_Vec3> origin, std::shared_ptr<QIRNO_Vec3> direction)
        : Origin(std::move(origin)), Direction(std::move(direction)) {}
    // A ray holding new vectors with these components.
    QIRNO_Ray(const QIRNO_Vec3& origin, const QIRNO_Vec3& direction)
        : Origin(std::make_shared<QIRNO_Vec3>(origin)), Direction(std::make_shared<QIRNO_Vec3>(direction)) {}

    std::shared_ptr<QIRNO_Vec3> Origin;
    std::shared_ptr<QIRNO_Vec3> Direction;

    // The collider's Raycast with this ray: its answer, its record and its
    // exceptions.
    bool Raycast(const QIRNO_Collider& collider, QIRNO_RaycastResult* result = nullptr) const;
    // Draws the ray as one line from Origin, `length` world units along
    // Direction, in an engine colour and alpha 0..1. Returns this ray.
    const QIRNO_Ray& DrawDebug(double length = 9999, double colour = 16777215, double alpha = 1) const;

    // Origin and Direction, or a QIRNO_Exception when one is null.
    const QIRNO_Vec3& origin() const { return qirno::detail::held_vector(Origin, "QIRNO_Ray", "Origin"); }
    const QIRNO_Vec3& direction() const { return qirno::detail::held_vector(Direction, "QIRNO_Ray", "Direction"); }
};
