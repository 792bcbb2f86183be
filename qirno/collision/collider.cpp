/*
 * Supplies the failing ends of the collider interface: an operation that a shape does not override
 * throws, so an unsupported test cannot pass for a miss.
 */
#include "qirno/collision/collider.hpp"

#include "qirno/core/exception.hpp"

#include <string>

QIRNO_Vec3 QIRNO_Collider::GetClosestPoint(const QIRNO_Vec3&) const { throw QIRNO_NotImplementedException(); }
bool QIRNO_Collider::TestAABB(const QIRNO_Collider&) const { throw QIRNO_NotImplementedException(); }
bool QIRNO_Collider::TestFrustum(const QIRNO_Collider&) const { throw QIRNO_NotImplementedException(); }
bool QIRNO_Collider::TestPlane(const QIRNO_Collider&) const { throw QIRNO_NotImplementedException(); }
bool QIRNO_Collider::TestPoint(const QIRNO_Vec3&) const { throw QIRNO_NotImplementedException(); }
bool QIRNO_Collider::TestSphere(const QIRNO_Collider&) const { throw QIRNO_NotImplementedException(); }
bool QIRNO_Collider::Raycast(const QIRNO_Ray&, QIRNO_RaycastResult*) const { throw QIRNO_NotImplementedException(); }
QIRNO_Collider& QIRNO_Collider::DrawDebug(double, double) { throw QIRNO_NotImplementedException(); }

namespace qirno::detail {

// collider_as calls this ahead of its static_cast, so it must never return: the throw is what
// keeps a collider of another kind from being read as a T.
void collider_kind_mismatch(const char* operation, const char* expected, const QIRNO_Collider& given) {
    throw QIRNO_Exception(std::string(operation) + ": expected a " + expected + ", got a " + given.class_name() + "!");
}

} // namespace qirno::detail
