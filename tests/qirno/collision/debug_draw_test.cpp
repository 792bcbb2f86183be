// What the debug drawing writes and submits, on the engine's recording
// device: no context, every submit logged.
#include "collision_expect.hpp"

#include "qirno/collision/aabb_collider.hpp"
#include "qirno/collision/frustum_collider.hpp"
#include "qirno/collision/plane_collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/matrix.hpp"
#include "qirno/model/debug_draw.hpp"
#include "qirno/model/model_state.hpp"
#include "qirno/startup.hpp"

#include "engine/engine_shutdown.hpp"
#include "engine/gpu/context.hpp"
#include "engine/gpu/recorder.hpp"

#include "support/fresh_library.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using qirno_test::expect_vec;

// One decoded vertex, 16 bytes in the buffer: three floats of position, then four colour bytes,
// held here as ints.
struct Vertex {
    QIRNO_Vec3 position;
    std::array<int, 4> rgba;
};

// Each test restarts the library with an empty submit log, so the counts it reads come from its
// own draws alone.
class DebugDraw : public ::testing::Test {
protected:
    void SetUp() override {
        qirno_test::restart_on_null_device();
        gm::gpu_recorder_start();
    }
    // Undoes SetUp in reverse: the recorder stops first, and the library shuts down before the
    // engine under it.
    void TearDown() override {
        gm::gpu_recorder_stop();
        qirno_shutdown();
        gm::engine_shutdown();
    }

    // The debug buffer as the last draw left it.
    static std::vector<Vertex> written() {
        // The shapes share this one buffer and each draw replaces its contents, so call this
        // before the next DrawDebug.
        const auto bytes = gm::detail::vertex_buffer_bytes(qirno::detail::model_state().qirnoVBufferDebug);
        std::vector<Vertex> out;
        // Steps by whole vertices; a tail shorter than 16 bytes would be dropped rather than read
        // past the end.
        for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16) {
            float p[3];
            std::memcpy(p, &bytes[at], 12);
            out.push_back({{p[0], p[1], p[2]}, {bytes[at + 12], bytes[at + 13], bytes[at + 14], bytes[at + 15]}});
        }
        return out;
    }

    // The line-list submits since the recorder started, as vertex counts.
    static std::vector<std::int64_t> submits() {
        std::vector<std::int64_t> counts;
        // The log is not cleared between draws, so the counts add up over a test: two boxes give
        // {24, 24}.
        for (const gm::GpuCall& call : gm::gpu_recorder_calls())
            if (call.kind == gm::GpuCallKind::Submit) {
                EXPECT_EQ(call.primitive, gm::pr_linelist);
                EXPECT_EQ(call.texture, -1);
                EXPECT_EQ(call.format, qirno::detail::qirno_vformat_debug()->Raw.id);
                counts.push_back(call.vertex_count);
            }
        return counts;
    }
};

TEST_F(DebugDraw, BoxDrawsItsTwelveEdgesInTheSharedOrder) {
    QIRNO_AABBCollider box;
    EXPECT_EQ(&box.DrawDebug(), &box);
    const auto v = written();
    ASSERT_EQ(v.size(), 24u);
    // Twelve edges of two vertices each make 24. Corners are not shared between edges, so v[1] and
    // v[2] repeat the same point.
    expect_vec(v[0].position, {-0.5, -0.5, -0.5});
    expect_vec(v[1].position, {0.5, -0.5, -0.5});
    expect_vec(v[2].position, {0.5, -0.5, -0.5});
    expect_vec(v[3].position, {0.5, 0.5, -0.5});
    expect_vec(v[22].position, {-0.5, 0.5, -0.5});
    expect_vec(v[23].position, {-0.5, 0.5, 0.5});
    for (const Vertex& x : v) EXPECT_EQ(x.rgba, (std::array<int, 4>{255, 255, 255, 255}));

    // half-transparent red; a negative half-extent draws the same outline
    box.Size->Set(-0.5, 0.5, 0.5);
    box.DrawDebug(255, 0.5);
    const auto red = written();
    ASSERT_EQ(red.size(), 24u);
    // Alpha 0.5 is 127.5 of 255 and is stored as 128.
    EXPECT_EQ(red[0].rgba, (std::array<int, 4>{255, 0, 0, 128}));
    // The minimum corner is centre minus half-extent, so X is 0 - (-0.5) = 0.5 and the first edge
    // runs the other way.
    expect_vec(red[0].position, {0.5, -0.5, -0.5});
    expect_vec(red[1].position, {-0.5, -0.5, -0.5});
    EXPECT_EQ(submits(), (std::vector<std::int64_t>{24, 24}));
}

TEST_F(DebugDraw, SphereDrawsThreeCirclesOfSixteenSegments) {
    QIRNO_SphereCollider sphere;
    EXPECT_EQ(&sphere.DrawDebug(), &sphere);
    const auto v = written();
    ASSERT_EQ(v.size(), 96u);
    // Cosine and sine of 22.5 degrees, one of the sixteen steps of a circle.
    const double c = 0.92387953, s = 0.38268343;
    // Each step writes one segment for each circle, six vertices in all, so the circles are
    // interleaved; 16 steps give 96.
    expect_vec(v[0].position, {0, 1, 0}, 1e-6);
    expect_vec(v[1].position, {0, c, -s}, 1e-6);
    expect_vec(v[2].position, {1, 0, 0}, 1e-6);
    expect_vec(v[3].position, {c, 0, -s}, 1e-6);
    expect_vec(v[4].position, {1, 0, 0}, 1e-6);
    expect_vec(v[5].position, {c, -s, 0}, 1e-6);
    // The ends of the last three segments return to the starting points, which closes the circles.
    expect_vec(v[91].position, {0, 1, 0}, 1e-6);
    expect_vec(v[93].position, {1, 0, 0}, 1e-6);
    expect_vec(v[95].position, {1, 0, 0}, 1e-6);
    // each segment starts where its circle's previous one ended
    for (std::size_t k = 6; k < v.size(); k += 2) {
        SCOPED_TRACE(k);
        // A circle's next segment starts six vertices on, so its previous end is at k - 5: v[6]
        // equals v[1], exactly.
        expect_vec(v[k].position, v[k - 5].position, 0);
    }
    sphere.Radius = 0;
    sphere.DrawDebug();
    for (const Vertex& x : written()) expect_vec(x.position, {0, 0, 0}, 0);
}

TEST_F(DebugDraw, RayAndFrustum) {
    const QIRNO_Ray ray(QIRNO_Vec3(1, 2, 3), QIRNO_Vec3(0, 0, 2));
    EXPECT_EQ(&ray.DrawDebug(), &ray);
    auto v = written();
    ASSERT_EQ(v.size(), 2u);
    expect_vec(v[0].position, {1, 2, 3});
    // The default length is 9999: 3 + 9999 = 10002. The direction's own length of 2 does not scale
    // it.
    expect_vec(v[1].position, {1, 2, 10002});
    ray.DrawDebug(5, 255, 1);
    v = written();
    expect_vec(v[1].position, {1, 2, 8});
    EXPECT_EQ(v[1].rgba, (std::array<int, 4>{255, 0, 0, 255}));
    // A zero direction cannot be normalised to a unit vector; the line must collapse onto the
    // origin, not turn into not-a-number.
    QIRNO_Ray(QIRNO_Vec3(1, 2, 3), QIRNO_Vec3(0, 0, 0)).DrawDebug();
    expect_vec(written()[1].position, {1, 2, 3});

    QIRNO_FrustumCollider frustum;
    frustum.FromViewProjectionMatrix(QIRNO_Matrix().Raw);
    EXPECT_EQ(&frustum.DrawDebug(), &frustum);
    v = written();
    ASSERT_EQ(v.size(), 24u);
    expect_vec(v[0].position, {-1, 1, 0});
    expect_vec(v[1].position, {1, 1, 0});
    // The last edge joins a near corner to the far corner behind it.
    expect_vec(v[22].position, {-1, -1, 0});
    expect_vec(v[23].position, {-1, -1, 1});
    EXPECT_EQ(submits(), (std::vector<std::int64_t>{2, 2, 2, 24}));
}

TEST_F(DebugDraw, APlaneHasNoOutlineAndDrawsNothing) {
    QIRNO_PlaneCollider plane;
    EXPECT_THROW(plane.DrawDebug(), QIRNO_NotImplementedException);
    EXPECT_TRUE(submits().empty());
}

} // namespace
