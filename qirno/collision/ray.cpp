/*
 * Casting is left to the collider's own virtual Raycast; drawing submits a two-point line.
 */
#include "qirno/collision/ray.hpp"

#include "qirno/collision/collider.hpp"
#include "qirno/collision/collision_math.hpp"
#include "qirno/collision/debug_lines.hpp"

#include <array>

bool QIRNO_Ray::Raycast(const QIRNO_Collider& collider, QIRNO_RaycastResult* result) const {
    return collider.Raycast(*this, result);
}

const QIRNO_Ray& QIRNO_Ray::DrawDebug(double length, double colour, double alpha) const {
    const QIRNO_Vec3& from = origin();
    // Normalising first keeps the drawn length independent of Direction's: (0, 0, 5) with length
    // 10 ends 10 units away.
    const std::array<QIRNO_Vec3, 2> line{from, from.Add(qirno::detail::normalized(direction()).Scale(length))};
    qirno::detail::debug_lines_submit(line, colour, alpha);
    return *this;
}
