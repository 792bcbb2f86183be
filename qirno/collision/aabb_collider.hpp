#pragma once

#include "qirno/collision/collider.hpp"
#include "qirno/collision/collision_math.hpp"

#include <memory>

// A box with faces parallel to the world axes: a centre and half-extents.
// Both are the caller's vectors, shared, read afresh by every operation: a
// game object that moves the vector it gave moves the box. A negative
// half-extent swaps that axis's corners; GetMin and GetMax still order them.
//
// Comparisons are the engine's tolerant ones (epsilon 0.00001): points and
// boxes within the epsilon of the surface count as touching. The clamp of
// GetClosestPoint is exact. A corner or point with a NaN component meets
// nothing.
class QIRNO_AABBCollider : public QIRNO_Collider {
public:
    static constexpr const char* ClassName_ = "QIRNO_AABBCollider";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Collider::ClassRecord_};

    // A null vector takes its default, a new (0, 0, 0) centre or a new
    // (0.5, 0.5, 0.5) half-extent: the unit cube about the origin.
    explicit QIRNO_AABBCollider(std::shared_ptr<QIRNO_Vec3> position = nullptr,
                                std::shared_ptr<QIRNO_Vec3> size = nullptr);
    // A box holding new vectors with these components.
    QIRNO_AABBCollider(const QIRNO_Vec3& position, const QIRNO_Vec3& size);

    std::shared_ptr<QIRNO_Vec3> Position;
    // Half-extents.
    std::shared_ptr<QIRNO_Vec3> Size;

    // Replaces Position and Size by new vectors spanning the two corners, in
    // either order. Returns this box.
    QIRNO_AABBCollider& FromMinMax(const QIRNO_Vec3& min, const QIRNO_Vec3& max);
    // The corners, as new vectors.
    QIRNO_Vec3 GetMin() const;
    QIRNO_Vec3 GetMax() const;

    QIRNO_Vec3 GetClosestPoint(const QIRNO_Vec3& point) const override;
    // Another box; boxes sharing a face, an edge or a corner intersect.
    bool TestAABB(const QIRNO_Collider& box) const override;
    // A plane: true when it passes through or touches the box, on whichever
    // side the box lies.
    bool TestPlane(const QIRNO_Collider& plane) const override;
    bool TestPoint(const QIRNO_Vec3& point) const override;
    // The sphere's TestAABB with this box.
    bool TestSphere(const QIRNO_Collider& sphere) const override;
    // A slab test; a ray starting inside hits where it leaves. A ray whose
    // direction counts as zero on every axis, a box whose extent counts as
    // zero on every axis, and NaN anywhere, give no hit.
    bool Raycast(const QIRNO_Ray& ray, QIRNO_RaycastResult* result = nullptr) const override;
    // The twelve edges.
    QIRNO_AABBCollider& DrawDebug(double colour = 16777215, double alpha = 1) override;

    const QIRNO_Vec3& position() const { return qirno::detail::held_vector(Position, ClassName_, "Position"); }
    const QIRNO_Vec3& size() const { return qirno::detail::held_vector(Size, ClassName_, "Size"); }
};
