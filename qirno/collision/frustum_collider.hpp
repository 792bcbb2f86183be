#pragma once

#include "qirno/collision/collider.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/collision/plane_collider.hpp"

#include <array>
#include <memory>
#include <span>

// A view volume bounded by six planes taken from a view-projection matrix:
// the points whose clip coordinates (X, Y, Z, 1) x m satisfy -w <= x <= w,
// -w <= y <= w and 0 <= z <= w.
//
// Its planes use the opposite sign of Distance from the plane collider's own
// operations: a point p lies on plane i when Planes[i].Normal . p +
// Planes[i].Distance = 0 and inside it when that sum is 0 or more (tolerant:
// outside by no more than the epsilon still passes). So a plane collider's
// own tests, applied to one of these planes, work on that plane mirrored
// through the origin; this class only reads and writes Normal and Distance.
//
// Only points and spheres can be tested: GetClosestPoint, TestAABB,
// TestFrustum, TestPlane and Raycast throw as the base does.
class QIRNO_FrustumCollider final : public QIRNO_Collider {
public:
    static constexpr const char* ClassName_ = "QIRNO_FrustumCollider";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Collider::ClassRecord_};

    // Six default planes (Normal (0, 0, 1), Distance 0): the half-space z >= 0.
    QIRNO_FrustumCollider();

    // Left, right, top, bottom, near and far, by index. The six plane objects
    // stay for the frustum's life; a new matrix gives them new Normal vectors,
    // so a Normal taken earlier keeps its old value.
    std::array<std::shared_ptr<QIRNO_PlaneCollider>, 6> Planes;

    // The planes of a view-projection matrix in the engine's layout (16 reals,
    // row x 4 + column, row vectors), each with a unit Normal pointing into
    // the volume. A matrix of fewer than 16 reals throws
    // QIRNO_OutOfRangeException and leaves the planes as they were. A plane
    // whose normal has zero length is left holding infinities or NaNs, which
    // reject nothing. Returns this frustum.
    QIRNO_FrustumCollider& FromViewProjectionMatrix(std::span<const double> matrix);
    // The camera's ViewProjectionMatrix as it holds it now; the camera is not
    // made to recompute it.
    template <class Camera>
    QIRNO_FrustumCollider& FromCamera(const Camera& camera) {
        return FromViewProjectionMatrix(camera.ViewProjectionMatrix);
    }

    // The eight corners, corner i on the right plane rather than the left
    // when bit 0 of i is set, on the bottom rather than the top by bit 1 and
    // on the far plane rather than the near by bit 2. Parallel planes (a new
    // frustum's) give corners of infinities or NaNs.
    std::array<QIRNO_Vec3, 8> GetCorners() const;
    // Inside the volume or on its boundary; a NaN point is outside.
    bool TestPoint(const QIRNO_Vec3& point) const override;
    // False when the sphere lies wholly outside one of the planes, each plane
    // taken alone: a sphere near an edge or corner that reaches every plane's
    // inner side counts as inside. A NaN centre or radius is outside.
    bool TestSphere(const QIRNO_Collider& sphere) const override;
    // The twelve edges between the corners.
    QIRNO_FrustumCollider& DrawDebug(double colour = 16777215, double alpha = 1) override;

private:
    // The point on all three planes, by this class's sign of Distance; not
    // finite when two of the normals are parallel.
    static QIRNO_Vec3 intersectPlanes_(const QIRNO_PlaneCollider& a, const QIRNO_PlaneCollider& b,
                                       const QIRNO_PlaneCollider& c);
    // True when f(normal, distance) is true for some plane, asked in order
    // and stopping at the first: a plane missing is reported when it is
    // reached. While Planes and their Normals are the ones this frustum
    // made, they are read from its two blocks, at places known without
    // following each plane's pointers (only compared with them, which a
    // predictor learns); changes made in place land in the blocks, and a
    // plane or Normal replaced through another holder is read where it is.
    template <class F>
    bool any_plane_(F f) const {
        const std::array<QIRNO_PlaneCollider, 6>& planes = *planeBlock_;
        const std::array<QIRNO_Vec3, 6>& normals = *normalBlock_;
        for (std::size_t i = 0; i < 6; ++i) {
            if (Planes[i].get() == &planes[i] && planes[i].Normal.get() == &normals[i]) [[likely]] {
                if (f(normals[i], planes[i].Distance))
                    return true;
                continue;
            }
            const QIRNO_PlaneCollider& p = plane_(i);
            if (f(p.normal(), p.Distance))
                return true;
        }
        return false;
    }
    // Planes[index], or a QIRNO_Exception when it is null.
    const QIRNO_PlaneCollider& plane_(std::size_t index) const {
        if (Planes[index] == nullptr)
            plane_missing_(index);
        return *Planes[index];
    }
    [[noreturn]] static void plane_missing_(std::size_t index);

    // The six plane objects, in one block that Planes point into, and the
    // Normals the last matrix gave them, in another: each a vector of its
    // own, and kept alive by whoever still holds one.
    std::shared_ptr<std::array<QIRNO_PlaneCollider, 6>> planeBlock_;
    std::shared_ptr<std::array<QIRNO_Vec3, 6>> normalBlock_;
};

// Defined here: a caller that holds the shape by its own class (a game
// object its box) gets the test inlined, without a virtual call.
inline bool QIRNO_FrustumCollider::TestSphere(const QIRNO_Collider& sphere) const {
    const auto& s = qirno::detail::collider_as<QIRNO_SphereCollider>(sphere, "QIRNO_FrustumCollider.TestSphere");
    const QIRNO_Vec3& centre = s.position();
    if (qirno::detail::has_nan(centre) || std::isnan(s.Radius))
        return false;
    const QIRNO_Vec3 c = centre;
    const double reach = -s.Radius;
    return !any_plane_(
        [&](const QIRNO_Vec3& normal, double distance) { return gm::real_lt(c.Dot(normal) + distance, reach); });
}
