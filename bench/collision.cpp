// The library's ray casts and frustum test side by side with peers on the
// same 1,000,000 random cases, in one process: ray against box (Bullet's
// btRayAabb), ray against sphere (glm::intersectRaySphere, and Bullet's ray
// test of a btSphereShape), ray against plane (glm::intersectRayPlane) and
// sphere against frustum (a glm frustum of the same six planes). Before
// timing, every case runs through both sides, and the cases where they
// disagree on the hit, or on the hit's distance, point or normal, are
// counted; then a table gives the time per test of each side and their
// ratio (qirno / peer, below 1 is faster). Each cast yields its hit record
// on both sides: the distance, the point and the normal. The repetitions
// run interleaved; the ratio is their median.
//
// Both sides read each case's inputs the same way: from flat arrays made
// before timing, one entry a case. Ours are a QIRNO_Ray a case (and a
// sphere a case for the frustum) holding the case's vectors, which lie in
// one block side by side, as the peer's origins and directions lie in two
// arrays; the shapes lie side by side by value, their vectors in one block
// each, as the peer's shape data does. Bullet is used in double precision,
// as the library computes.
//
// --count runs each side once over every case under callgrind's client
// requests instead (bench/support/instruction_count.hpp,
// scripts/bench-instructions collision).

#define GLM_ENABLE_EXPERIMENTAL
#include "qirno/collision/aabb_collider.hpp"
#include "qirno/collision/frustum_collider.hpp"
#include "qirno/collision/plane_collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/sphere_collider.hpp"

#include "engine/core/matrix.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <LinearMath/btAabbUtil2.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/intersect.hpp>

#include "bench/support/instruction_count.hpp"
#include "bench/support/median_reporter.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t case_count = 1000000;
// Shapes are drawn from small pools, as a game has tens of zombies, not a
// million: the case data streams, the shapes stay in cache on both sides.
constexpr std::size_t shape_count = 1024;
constexpr std::size_t frustum_count = 64;
// Bullet tests segments: ours are rays, and every shape lies well within this.
constexpr double segment = 1000.0;

struct Inputs {
    // per case: a ray (unit direction) and the index of its shape
    std::vector<glm::dvec3> origins, directions;
    std::vector<std::uint32_t> shape;
    // the same rays on our side, over a block of their vectors (origin and
    // direction of case k at 2k and 2k + 1), and the plane cases' rays
    std::shared_ptr<std::vector<QIRNO_Vec3>> ourRayVectors, ourPlaneRayVectors;
    std::vector<QIRNO_Ray> rays, planeRays;

    // boxes, held by value side by side, each centre beside its half-extent
    // in one block, as the peer's corners lie in two arrays
    std::vector<QIRNO_AABBCollider> boxes;
    std::shared_ptr<std::vector<QIRNO_Vec3>> ourBoxVectors;
    std::vector<btVector3> boxMin, boxMax;
    // spheres
    // held by value, side by side, their centres side by side in one block
    // that the spheres share, as the peer's centres lie in one array
    std::vector<QIRNO_SphereCollider> spheres;
    std::shared_ptr<std::vector<QIRNO_Vec3>> ourCentres;
    std::vector<glm::dvec3> sphereCentre;
    std::vector<double> sphereRadius;
    std::vector<std::unique_ptr<btSphereShape>> btSpheres;
    std::vector<std::unique_ptr<btCollisionObject>> btObjects;
    // planes, with every ray origin on the front side, where a one-sided and
    // a two-sided cast agree
    // held by value, their normals in one block, as the spheres
    std::vector<QIRNO_PlaneCollider> planes;
    std::shared_ptr<std::vector<QIRNO_Vec3>> ourNormals;
    std::vector<glm::dvec3> planeNormal;
    std::vector<double> planeDistance;
    std::vector<glm::dvec3> planeOrigins;
    // frustums and the spheres tested against them (centre, radius per case)
    std::vector<std::unique_ptr<QIRNO_FrustumCollider>> frustums;
    std::vector<std::array<glm::dvec4, 6>> glmFrustums;
    std::vector<glm::dvec3> testCentre;
    std::vector<double> testRadius;
    // the same spheres on our side, their centres in one block
    std::shared_ptr<std::vector<QIRNO_Vec3>> ourTestCentres;
    std::vector<QIRNO_SphereCollider> testSpheres;
};

// Rays over a block of vectors: case k's origin and direction at 2k and 2k + 1.
std::vector<QIRNO_Ray> rays_over(const std::vector<glm::dvec3>& origins, const std::vector<glm::dvec3>& directions,
                                 std::shared_ptr<std::vector<QIRNO_Vec3>>& block) {
    block = std::make_shared<std::vector<QIRNO_Vec3>>(2 * origins.size());
    std::vector<QIRNO_Ray> rays;
    rays.reserve(origins.size());
    for (std::size_t k = 0; k < origins.size(); ++k) {
        QIRNO_Vec3& o = (*block)[2 * k];
        QIRNO_Vec3& d = (*block)[2 * k + 1];
        o.Set(origins[k].x, origins[k].y, origins[k].z);
        d.Set(directions[k].x, directions[k].y, directions[k].z);
        rays.emplace_back(std::shared_ptr<QIRNO_Vec3>(block, &o), std::shared_ptr<QIRNO_Vec3>(block, &d));
    }
    return rays;
}

// Planes (a, b, c, d) with a x + b y + c z + d >= 0 inside, unit (a, b, c),
// from the rows of the matrix that maps a world point to clip space.
std::array<glm::dvec4, 6> glm_frustum(const std::vector<double>& viewProjection) {
    // the engine's row-vector layout read by columns is the column-vector matrix itself
    const glm::dmat4 m = glm::make_mat4(viewProjection.data());
    const glm::dvec4 r0 = glm::row(m, 0), r1 = glm::row(m, 1), r2 = glm::row(m, 2), r3 = glm::row(m, 3);
    std::array<glm::dvec4, 6> planes{r3 + r0, r3 - r0, r3 - r1, r3 + r1, r2, r3 - r2};
    for (glm::dvec4& p : planes) p /= glm::length(glm::dvec3(p));
    return planes;
}

const Inputs& inputs() {
    static const Inputs in = [] {
        Inputs in;
        std::mt19937_64 rng(15);
        in.spheres = std::vector<QIRNO_SphereCollider>(shape_count);
        in.ourCentres = std::make_shared<std::vector<QIRNO_Vec3>>(shape_count);
        in.boxes = std::vector<QIRNO_AABBCollider>(shape_count);
        in.ourBoxVectors = std::make_shared<std::vector<QIRNO_Vec3>>(2 * shape_count);
        in.planes = std::vector<QIRNO_PlaneCollider>(shape_count);
        in.ourNormals = std::make_shared<std::vector<QIRNO_Vec3>>(shape_count);
        std::uniform_real_distribution<double> unit(-1, 1);
        const auto vec = [&](double scale) { return glm::dvec3(unit(rng), unit(rng), unit(rng)) * scale; };

        for (std::size_t s = 0; s < shape_count; ++s) {
            // a box and a sphere about each centre, so that one aim serves both
            const glm::dvec3 c = vec(10);
            const glm::dvec3 h = glm::abs(vec(3)) + 0.25;
            QIRNO_Vec3& boxCentre = (*in.ourBoxVectors)[2 * s];
            QIRNO_Vec3& boxSize = (*in.ourBoxVectors)[2 * s + 1];
            boxCentre.Set(c.x, c.y, c.z);
            boxSize.Set(h.x, h.y, h.z);
            in.boxes[s].Position = std::shared_ptr<QIRNO_Vec3>(in.ourBoxVectors, &boxCentre);
            in.boxes[s].Size = std::shared_ptr<QIRNO_Vec3>(in.ourBoxVectors, &boxSize);
            in.boxMin.emplace_back(c.x - h.x, c.y - h.y, c.z - h.z);
            in.boxMax.emplace_back(c.x + h.x, c.y + h.y, c.z + h.z);

            const glm::dvec3 sc = c;
            const double r = 0.25 + 2.75 * (unit(rng) + 1) / 2;
            QIRNO_Vec3& centre = (*in.ourCentres)[s];
            centre.Set(sc.x, sc.y, sc.z);
            in.spheres[s].Position = std::shared_ptr<QIRNO_Vec3>(in.ourCentres, &centre);
            in.spheres[s].Radius = r;
            in.sphereCentre.push_back(sc);
            in.sphereRadius.push_back(r);
            in.btSpheres.push_back(std::make_unique<btSphereShape>(r));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(in.btSpheres.back().get());
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(sc.x, sc.y, sc.z)));
            in.btObjects.push_back(std::move(object));

            const glm::dvec3 n = glm::normalize(vec(1) + glm::dvec3(0, 0, 1e-3));
            const double d = unit(rng) * 10;
            QIRNO_Vec3& normal = (*in.ourNormals)[s];
            normal.Set(n.x, n.y, n.z);
            in.planes[s].Normal = std::shared_ptr<QIRNO_Vec3>(in.ourNormals, &normal);
            in.planes[s].Distance = d;
            in.planeNormal.push_back(n);
            in.planeDistance.push_back(d);
        }
        for (std::size_t f = 0; f < frustum_count; ++f) {
            const glm::dvec3 eye = vec(20), at = vec(20);
            const std::vector<double> vp =
                gm::matrix_multiply(gm::matrix_build_lookat(eye.x, eye.y, eye.z, at.x, at.y, at.z, 0, 0, 1),
                                    gm::matrix_build_projection_perspective_fov(60, 16.0 / 9.0, 0.1, 50));
            in.frustums.push_back(std::make_unique<QIRNO_FrustumCollider>());
            in.frustums.back()->FromViewProjectionMatrix(vp);
            in.glmFrustums.push_back(glm_frustum(vp));
        }

        std::uniform_int_distribution<std::uint32_t> pick(0, shape_count - 1);
        for (std::size_t k = 0; k < case_count; ++k) {
            const std::uint32_t s = pick(rng);
            in.shape.push_back(s);
            // aim near one of the shapes so that about half the rays hit; start
            // outside it, where every side agrees a ray from inside is a hit
            glm::dvec3 origin;
            do {
                origin = vec(20);
            } while (glm::length(origin - in.sphereCentre[s]) <= in.sphereRadius[s] ||
                     in.boxes[s].TestPoint(QIRNO_Vec3(origin.x, origin.y, origin.z)));
            const glm::dvec3 aim = in.sphereCentre[s] + vec(4);
            in.origins.push_back(origin);
            in.directions.push_back(glm::normalize(aim - origin));

            glm::dvec3 front = vec(20);
            const double side = glm::dot(front, in.planeNormal[s]) - in.planeDistance[s];
            if (side <= 0)
                front -= (side - 1.0) * in.planeNormal[s];
            in.planeOrigins.push_back(front);

            in.testCentre.push_back(vec(30));
            in.testRadius.push_back(0.1 + 4.9 * (unit(rng) + 1) / 2);
        }
        in.rays = rays_over(in.origins, in.directions, in.ourRayVectors);
        in.planeRays = rays_over(in.planeOrigins, in.directions, in.ourPlaneRayVectors);
        in.ourTestCentres = std::make_shared<std::vector<QIRNO_Vec3>>(case_count);
        in.testSpheres = std::vector<QIRNO_SphereCollider>(case_count);
        for (std::size_t k = 0; k < case_count; ++k) {
            QIRNO_Vec3& centre = (*in.ourTestCentres)[k];
            centre.Set(in.testCentre[k].x, in.testCentre[k].y, in.testCentre[k].z);
            in.testSpheres[k].Position = std::shared_ptr<QIRNO_Vec3>(in.ourTestCentres, &centre);
            in.testSpheres[k].Radius = in.testRadius[k];
        }
        return in;
    }();
    return in;
}

// ---- one test of each side, for case k; each inlined into the loop that times it

// Each cast asks for the hit where the peer computes it: the peer's record
// (its distance, the point, the normal) and ours (QIRNO_RaycastResult), and
// where ours computes more than the peer's routine does, the peer computes it
// too, as glm's and Bullet's own callers would. Every hit adds its record's
// distance and a coordinate of its point and normal to `sink`, the same on
// both sides, so that neither record can be left unwritten.
struct PeerHit {
    double distance = 0.0;
    glm::dvec3 point{0.0}, normal{0.0};
};

QIRNO_RaycastResult ourHit;
PeerHit peerHit;

[[gnu::always_inline]] inline void add_hit(double& sink, const QIRNO_RaycastResult& hit) {
    sink += hit.Distance + hit.Point->X + hit.Normal->Y;
}
[[gnu::always_inline]] inline void add_hit(double& sink, const PeerHit& hit) {
    sink += hit.distance + hit.point.x + hit.normal.y;
}

[[gnu::always_inline]] inline bool box_qirno(const Inputs& in, std::size_t k, double& sink) {
    const bool hit = in.boxes[in.shape[k]].Raycast(in.rays[k], &ourHit);
    if (hit)
        add_hit(sink, ourHit);
    return hit;
}
[[gnu::always_inline]] inline bool box_bullet(const Inputs& in, std::size_t k, double& sink) {
    const glm::dvec3& o = in.origins[k];
    const glm::dvec3 to = o + in.directions[k] * segment;
    btScalar param = 1.0;
    btVector3 normal;
    const bool hit = btRayAabb(btVector3(o.x, o.y, o.z), btVector3(to.x, to.y, to.z), in.boxMin[in.shape[k]],
                               in.boxMax[in.shape[k]], param, normal);
    if (hit) {
        peerHit.distance = param * segment;
        peerHit.point = o + (to - o) * param;
        // Bullet's normal points into the box; its caller turns it out, as ours points
        peerHit.normal = -glm::dvec3(normal.x(), normal.y(), normal.z());
        add_hit(sink, peerHit);
    }
    return hit;
}

[[gnu::always_inline]] inline bool sphere_qirno(const Inputs& in, std::size_t k, double& sink) {
    const bool hit = in.spheres[in.shape[k]].Raycast(in.rays[k], &ourHit);
    if (hit)
        add_hit(sink, ourHit);
    return hit;
}
// glm's cast for the distance, then the point and normal as glm's own
// overload that returns them forms them, so that the peer yields the
// distance too (that overload drops it)
[[gnu::always_inline]] inline bool sphere_glm(const Inputs& in, std::size_t k, double& sink) {
    const std::uint32_t s = in.shape[k];
    double distance;
    const bool hit = glm::intersectRaySphere(in.origins[k], in.directions[k], in.sphereCentre[s],
                                             in.sphereRadius[s] * in.sphereRadius[s], distance);
    if (hit) {
        peerHit.distance = distance;
        peerHit.point = in.origins[k] + in.directions[k] * distance;
        peerHit.normal = (peerHit.point - in.sphereCentre[s]) / in.sphereRadius[s];
        add_hit(sink, peerHit);
    }
    return hit;
}
[[gnu::always_inline]] inline bool sphere_bullet(const Inputs& in, std::size_t k, double& sink) {
    const std::uint32_t s = in.shape[k];
    const glm::dvec3& o = in.origins[k];
    const glm::dvec3 t = o + in.directions[k] * segment;
    const btVector3 from(o.x, o.y, o.z), to(t.x, t.y, t.z);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    const btCollisionObject& object = *in.btObjects[s];
    btCollisionWorld::rayTestSingle(
        btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
        const_cast<btCollisionObject*>(&object), object.getCollisionShape(), object.getWorldTransform(), result);
    const bool hit = result.hasHit();
    if (hit) {
        peerHit.distance = result.m_closestHitFraction * segment;
        peerHit.point = glm::dvec3(result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z());
        peerHit.normal =
            glm::dvec3(result.m_hitNormalWorld.x(), result.m_hitNormalWorld.y(), result.m_hitNormalWorld.z());
        add_hit(sink, peerHit);
    }
    return hit;
}

[[gnu::always_inline]] inline bool plane_qirno(const Inputs& in, std::size_t k, double& sink) {
    const bool hit = in.planes[in.shape[k]].Raycast(in.planeRays[k], &ourHit);
    if (hit)
        add_hit(sink, ourHit);
    return hit;
}
// glm's cast gives the distance; the point follows from it and the normal
// is the plane's own (glm takes it unit, as the cases' normals are)
[[gnu::always_inline]] inline bool plane_glm(const Inputs& in, std::size_t k, double& sink) {
    const std::uint32_t s = in.shape[k];
    double distance;
    const bool hit = glm::intersectRayPlane(in.planeOrigins[k], in.directions[k],
                                            in.planeNormal[s] * in.planeDistance[s], in.planeNormal[s], distance);
    if (hit) {
        peerHit.distance = distance;
        peerHit.point = in.planeOrigins[k] + in.directions[k] * distance;
        peerHit.normal = in.planeNormal[s];
        add_hit(sink, peerHit);
    }
    return hit;
}

[[gnu::always_inline]] inline bool frustum_qirno(const Inputs& in, std::size_t k, double&) {
    return in.frustums[in.shape[k] % frustum_count]->TestSphere(in.testSpheres[k]);
}
[[gnu::always_inline]] inline bool frustum_glm(const Inputs& in, std::size_t k, double&) {
    const auto& planes = in.glmFrustums[in.shape[k] % frustum_count];
    for (const glm::dvec4& p : planes)
        if (glm::dot(glm::dvec3(p), in.testCentre[k]) + p.w < -in.testRadius[k])
            return false;
    return true;
}

using Test = bool (*)(const Inputs&, std::size_t, double&);

// All cases per iteration: the time per test is the iteration's over case_count.
// Flattened, so that on both sides every call whose body the compiler sees
// is inlined into the loop, as in a game's own loop over its colliders.
template <Test test>
[[gnu::flatten]] void run_cases(benchmark::State& state) {
    const Inputs& in = inputs();
    for (auto _ : state) {
        std::size_t hits = 0;
        double sink = 0.0;
        for (std::size_t k = 0; k < case_count; ++k) hits += test(in, k, sink);
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(sink);
    }
}

// One pass of a side over every case, for --count.
template <Test test>
[[gnu::flatten]] void one_pass() {
    const Inputs& in = inputs();
    std::size_t hits = 0;
    double sink = 0.0;
    for (std::size_t k = 0; k < case_count; ++k) hits += test(in, k, sink);
    benchmark::DoNotOptimize(hits);
    benchmark::DoNotOptimize(sink);
}

struct Pair {
    const char* name;
    const char* peerName;
    Test qirno;
    Test peer;
    void (*runQirno)(benchmark::State&);
    void (*runPeer)(benchmark::State&);
    void (*passQirno)();
    void (*passPeer)();
    // the ratio qirno / peer we aim for
    double goal;
    // whether a hit yields a record (distance, point, normal) on both sides
    bool records;
};

const Pair pairs[] = {
    {"ray_box", "bullet btRayAabb", box_qirno, box_bullet, run_cases<box_qirno>, run_cases<box_bullet>,
     one_pass<box_qirno>, one_pass<box_bullet>, 1.0, true},
    {"ray_sphere", "glm intersectRaySphere", sphere_qirno, sphere_glm, run_cases<sphere_qirno>, run_cases<sphere_glm>,
     one_pass<sphere_qirno>, one_pass<sphere_glm>, 1.15, true},
    {"ray_sphere_bullet", "bullet rayTestSingle", sphere_qirno, sphere_bullet, run_cases<sphere_qirno>,
     run_cases<sphere_bullet>, one_pass<sphere_qirno>, one_pass<sphere_bullet>, 1.0, true},
    {"ray_plane", "glm intersectRayPlane", plane_qirno, plane_glm, run_cases<plane_qirno>, run_cases<plane_glm>,
     one_pass<plane_qirno>, one_pass<plane_glm>, 1.05, true},
    {"frustum_sphere", "glm planes", frustum_qirno, frustum_glm, run_cases<frustum_qirno>, run_cases<frustum_glm>,
     one_pass<frustum_qirno>, one_pass<frustum_glm>, 1.0, false},
};

// How far apart two hit records are: the differences of the distances and
// the largest difference of a coordinate of the points and of the normals.
struct Gaps {
    double distance = 0.0, point = 0.0, normal = 0.0;
    double largest() const { return std::max({distance, point, normal}); }
    void widen(const Gaps& g) {
        distance = std::max(distance, g.distance);
        point = std::max(point, g.point);
        normal = std::max(normal, g.normal);
    }
};

Gaps record_gaps(const QIRNO_RaycastResult& ours, const PeerHit& theirs) {
    Gaps g;
    g.distance = std::fabs(ours.Distance - theirs.distance);
    const glm::dvec3 point(ours.Point->X, ours.Point->Y, ours.Point->Z);
    const glm::dvec3 normal(ours.Normal->X, ours.Normal->Y, ours.Normal->Z);
    for (int c = 0; c < 3; ++c) {
        g.point = std::max(g.point, std::fabs(point[c] - theirs.point[c]));
        g.normal = std::max(g.normal, std::fabs(normal[c] - theirs.normal[c]));
    }
    return g;
}

// Both sides over every case: hits of each, the cases where they differ, and
// of the cases both hit, those whose records (distance, point, normal) lie
// further apart than record_tolerance, with the largest gap of each field.
constexpr double record_tolerance = 1e-6;

void compare_hits() {
    const Inputs& in = inputs();
    std::printf("%-20s %9s %9s %7s %9s %27s\n", "same hits", "qirno", "peer", "differ", "apart",
                "largest gap: distance point normal");
    for (const Pair& pair : pairs) {
        std::size_t ours = 0, theirs = 0, differ = 0, apart = 0;
        double sink = 0.0;
        Gaps largest;
        for (std::size_t k = 0; k < case_count; ++k) {
            const bool a = pair.qirno(in, k, sink);
            const bool b = pair.peer(in, k, sink);
            ours += a;
            theirs += b;
            differ += a != b;
            if (a && b && pair.records) {
                const Gaps g = record_gaps(ourHit, peerHit);
                largest.widen(g);
                apart += g.largest() > record_tolerance;
            }
        }
        if (pair.records)
            std::printf("%-20s %9zu %9zu %7zu %9zu %9.1e %8.1e %8.1e\n", pair.name, ours, theirs, differ, apart,
                        largest.distance, largest.point, largest.normal);
        else
            std::printf("%-20s %9zu %9zu %7zu %9s\n", pair.name, ours, theirs, differ, "-");
    }
    std::printf("(apart: both hit, and the records differ by more than %.0e)\n\n", record_tolerance);
}

// The console output, then one line per pair: nanoseconds per test for each
// side and their ratio.
class RatioReporter : public bench::MedianReporter {
public:
    RatioReporter() : MedianReporter(static_cast<double>(case_count), true) {}

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-20s %-24s %10s %10s %8s %11s %6s\n", "per test", "peer", "qirno ns", "peer ns", "ratio",
                    "min-max", "goal");
        for (const Pair& pair : pairs) {
            const std::string a = std::string(pair.name) + "/qirno", b = std::string(pair.name) + "/peer";
            const double* ours = nanoseconds(a);
            const double* theirs = nanoseconds(b);
            if (ours == nullptr || theirs == nullptr)
                continue;
            const double ratio = median_ratio(a, b);
            std::printf("%-20s %-24s %10.2f %10.2f %8.2f %11s %6.2f%s\n", pair.name, pair.peerName, *ours, *theirs,
                        ratio, ratio_spread(a, b).c_str(), pair.goal, ratio <= pair.goal ? "" : "  missed");
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (bench::count_requested(argc, argv)) {
        inputs();
        for (const Pair& pair : pairs) {
            bench::count_instructions(std::string(pair.name) + "/qirno", case_count, pair.passQirno);
            bench::count_instructions(std::string(pair.name) + "/peer", case_count, pair.passPeer);
        }
        return 0;
    }
    for (const Pair& pair : pairs) {
        benchmark::RegisterBenchmark((std::string(pair.name) + "/qirno").c_str(), pair.runQirno);
        benchmark::RegisterBenchmark((std::string(pair.name) + "/peer").c_str(), pair.runPeer);
    }
    compare_hits();
    RatioReporter reporter;
    return bench::run_interleaved(argc, argv, reporter);
}
