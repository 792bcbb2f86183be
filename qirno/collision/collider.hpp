#pragma once

#include "qirno/core/class.hpp"
#include "qirno/math/vec3.hpp"

class QIRNO_Ray;
class QIRNO_RaycastResult;

// Base of the collision shapes. Each operation here throws
// QIRNO_NotImplementedException ("Method not implemented!") and changes
// nothing; a shape overrides the ones it answers. A test between two
// different shapes lives in one of them and the other forwards to it, so
// the answer is the same from either side; a pair neither shape answers
// throws from both.
//
// The tests take any collider: a shape that needs the other operand to be of
// one kind (a box's TestAABB reads the other's corners) throws a
// QIRNO_Exception naming the expected and the given class when it is not.
// Shapes hold no engine resources, so destroy() releases nothing.
class QIRNO_Collider : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Collider";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    QIRNO_Collider() { inherit_(ClassRecord_); }

    // A new point of the shape nearest to `point`.
    virtual QIRNO_Vec3 GetClosestPoint(const QIRNO_Vec3& point) const;
    virtual bool TestAABB(const QIRNO_Collider& box) const;
    virtual bool TestFrustum(const QIRNO_Collider& frustum) const;
    virtual bool TestPlane(const QIRNO_Collider& plane) const;
    // True when the point lies inside or on the shape.
    virtual bool TestPoint(const QIRNO_Vec3& point) const;
    virtual bool TestSphere(const QIRNO_Collider& sphere) const;
    // True when the ray hits the shape. With a result record, the record is
    // reset first and, on a hit, given the ray parameter, the point and the
    // surface normal there; not kept.
    virtual bool Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result = nullptr) const;
    // Draws the outline as lines of an engine colour (red in the lowest byte)
    // and alpha 0..1, at once, with whatever shader, matrices and GPU state
    // are current. Returns this collider.
    virtual QIRNO_Collider& DrawDebug(double colour = 16777215, double alpha = 1);
};

namespace qirno::detail {

// True when the collider is a T or derives from it.
template <class T>
bool collider_is(const QIRNO_Collider& collider) {
    for (const QIRNO_ClassRecord* r = &collider.class_record(); r != nullptr; r = r->Parent)
        if (r == &T::ClassRecord_)
            return true;
    return false;
}

[[noreturn]] void collider_kind_mismatch(const char* operation, const char* expected, const QIRNO_Collider& given);

// The collider as a T; any other kind throws a QIRNO_Exception naming the
// operation, the class it needs and the class it was given.
template <class T>
const T& collider_as(const QIRNO_Collider& collider, const char* operation) {
    if (!collider_is<T>(collider))
        collider_kind_mismatch(operation, T::ClassName_, collider);
    return static_cast<const T&>(collider);
}

} // namespace qirno::detail
