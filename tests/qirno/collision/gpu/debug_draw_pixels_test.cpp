// The debug lines of a box, a sphere, a frustum and a ray, drawn on a real
// context, land on the pixels their coordinates name. With identity view,
// projection and world matrices, world X and Y are clip coordinates: on the
// 64 x 64 target, clip x = -1 is the left edge and clip y = -1 the top row.
#include "qirno/collision/aabb_collider.hpp"
#include "qirno/collision/frustum_collider.hpp"
#include "qirno/collision/ray.hpp"
#include "qirno/collision/sphere_collider.hpp"
#include "qirno/startup.hpp"

#include "engine/gm.hpp"

#include "support/headless_gpu.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int picture_size = 64;

class GpuEnvironment : public qirno_test::HeadlessGpuEnvironment {
public:
    GpuEnvironment() : HeadlessGpuEnvironment(picture_size, "collision debug lines") {}
    void SetUp() override {
        HeadlessGpuEnvironment::SetUp();
        qirno_startup();
    }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new GpuEnvironment);

// The clip coordinate of the centre of pixel column (or row) p.
double clip(double p) { return (p + 0.5) / (picture_size / 2.0) - 1.0; }

using Pixel = std::pair<int, int>;

class DebugLinePixels : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = gm::surface_create(picture_size, picture_size);
        gm::surface_set_target(surface_);
        gm::draw_clear_alpha(gm::c_black, 0.0);
        gm::detail::reset_current_matrices();
        gm::shader_reset();
    }
    void TearDown() override {
        // a look at the picture: QIRNO_COLLISION_PNG=/some/folder writes one per test
        if (const char* dir = std::getenv("QIRNO_COLLISION_PNG"))
            gm::surface_save(surface_, std::string(dir) + "/" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        gm::surface_reset_target();
        gm::surface_free(surface_);
    }

    std::int64_t pixel(Pixel p) const { return gm::surface_getpixel_ext(surface_, p.first, p.second); }

    // Every `lit` pixel holds the colour, opaque; every `dark` one is clear.
    void expect(double colour, const std::vector<Pixel>& lit, const std::vector<Pixel>& dark) const {
        const std::int64_t opaque = static_cast<std::int64_t>(colour) | 0xFF000000;
        for (const Pixel& p : lit) EXPECT_EQ(pixel(p), opaque) << "lit " << p.first << ", " << p.second;
        for (const Pixel& p : dark) EXPECT_EQ(pixel(p), 0) << "dark " << p.first << ", " << p.second;
    }

    gm::Surface surface_;
};

TEST_F(DebugLinePixels, BoxOutlinesItsSquare) {
    // columns and rows 16 to 47, depth 0.25 to 0.75: the vertical edges end on the corners
    QIRNO_AABBCollider box;
    box.FromMinMax({clip(16), clip(16), 0.25}, {clip(47), clip(47), 0.75});
    box.DrawDebug(gm::c_red);
    expect(gm::c_red, {{16, 30}, {47, 30}, {30, 16}, {30, 47}, {16, 20}, {40, 47}},
           {{31, 31}, {15, 30}, {48, 30}, {30, 15}, {30, 48}, {20, 20}});
}

TEST_F(DebugLinePixels, SphereDrawsACircleAndTwoDiameters) {
    // centre at pixel (32, 32), radius 12 pixels
    QIRNO_SphereCollider sphere(QIRNO_Vec3(clip(32), clip(32), 0.5), 12.0 / (picture_size / 2.0));
    sphere.DrawDebug(gm::c_lime);
    // the circles about X and Y are seen edge-on: a column and a row through the centre
    expect(gm::c_lime, {{32, 24}, {32, 40}, {24, 32}, {40, 32}, {44, 32}, {20, 32}, {32, 20}, {32, 44}},
           {{38, 38}, {26, 26}, {46, 32}, {32, 18}, {50, 50}});
    // the circle about Z passes through the 45 degree points
    const int d = 8; // 12 * cos 45 degrees, rounded
    for (const Pixel& p :
         {Pixel{32 + d, 32 + d}, Pixel{32 - d, 32 - d}, Pixel{32 + d, 32 - d}, Pixel{32 - d, 32 + d}}) {
        bool near = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) near = near || pixel({p.first + dx, p.second + dy}) != 0;
        EXPECT_TRUE(near) << p.first << ", " << p.second;
    }
}

TEST_F(DebugLinePixels, FrustumOutlinesTheVolumeOfItsMatrix) {
    // a volume over columns 40 to 59 and rows 4 to 27, depth 0.2 to 0.8, seen
    // end-on: near and far faces draw the same rectangle
    const double x0 = clip(40), x1 = clip(59), y0 = clip(4), y1 = clip(27);
    const double sx = 2 / (x1 - x0), sy = 2 / (y1 - y0), sz = 1 / 0.6;
    QIRNO_FrustumCollider frustum;
    frustum.FromViewProjectionMatrix(
        std::vector<double>{sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, -1 - x0 * sx, -1 - y0 * sy, -0.2 * sz, 1});
    frustum.DrawDebug(gm::c_aqua);
    expect(gm::c_aqua, {{40, 15}, {59, 15}, {50, 4}, {50, 27}}, {{50, 15}, {39, 15}, {60, 15}, {50, 3}, {50, 28}});
}

TEST_F(DebugLinePixels, RayDrawsItsLengthAlongItsDirection) {
    // from column 4 along +X for 30 columns, on row 54; the direction's length does not matter
    const QIRNO_Ray ray(QIRNO_Vec3(clip(4), clip(54), 0.5), QIRNO_Vec3(5, 0, 0));
    ray.DrawDebug(30.0 / (picture_size / 2.0), gm::c_yellow);
    expect(gm::c_yellow, {{5, 54}, {20, 54}, {32, 54}}, {{20, 53}, {20, 55}, {40, 54}, {2, 54}});
}

} // namespace
