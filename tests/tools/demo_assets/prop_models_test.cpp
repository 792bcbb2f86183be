#include "prop_data_fixture.hpp"

#include "qirno/importers/obj_importer.hpp"
#include "qirno/model/model.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using qirno_test::DemoDataTest;

struct Extent {
    std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
};

Extent extent_of(const std::vector<double>& xyz) {
    Extent e;
    for (std::size_t i = 0; i < xyz.size(); ++i) {
        e.lo[i % 3] = std::min(e.lo[i % 3], xyz[i]);
        e.hi[i % 3] = std::max(e.hi[i % 3], xyz[i]);
    }
    return e;
}

// The pistol as the game imports it: three material slots in the order
// body, dark parts, black, each with its own mesh; the grip about the
// origin, the barrel along -X about 0.58 long, the muzzle at (-0.5, 0, 0.2).
TEST_F(DemoDataTest, ThePistolImportsWithItsThreeSlotsInOrder) {
    QIRNO_OBJImporter importer;
    importer.FlipUVVertically = true;
    const auto model = importer.import(file("Assets/Pistol.obj"));
    EXPECT_EQ(model->MaterialCount, 3);
    EXPECT_EQ(model->MaterialNames, (std::vector<std::string>{"Body", "Dark", "Black"}));
    ASSERT_EQ(model->Meshes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(model->Meshes[i]->MaterialIndex, static_cast<std::int64_t>(i));

    const Extent e = extent_of(importer.vertices());
    EXPECT_NEAR(e.lo[0], -0.51, 1e-6);
    EXPECT_GT(e.hi[0], 0.0); // the grip's back
    EXPECT_LT(e.lo[2], 0.0); // the grip's bottom
    const double length = e.hi[0] - e.lo[0];
    EXPECT_GE(length, 0.5);
    EXPECT_LE(length, 0.6);
    EXPECT_NEAR(e.lo[1] + e.hi[1], 0.0, 1e-9); // symmetric about the barrel's plane
    // the muzzle's face, a black box about (-0.5, 0, 0.2)
    const auto& v = importer.vertices();
    bool muzzle = false;
    for (std::size_t i = 0; i < v.size(); i += 3)
        muzzle = muzzle || (std::abs(v[i] + 0.51) < 1e-6 && std::abs(v[i + 2] - 0.2) < 0.03);
    EXPECT_TRUE(muzzle);
    model->destroy();
}

// The shell: one slot and one mesh, 0.5 along X and 0.12 in radius.
TEST_F(DemoDataTest, TheShellImportsAsOneGroupInWorldUnits) {
    QIRNO_OBJImporter importer;
    importer.FlipUVVertically = true;
    const auto model = importer.import(file("Assets/Shell.obj"));
    EXPECT_EQ(model->MaterialCount, 1);
    ASSERT_EQ(model->Meshes.size(), 1u);
    EXPECT_EQ(model->Meshes[0]->MaterialIndex, 0);
    const Extent e = extent_of(importer.vertices());
    EXPECT_NEAR(e.hi[0] - e.lo[0], 0.5, 1e-6);
    EXPECT_NEAR(e.hi[1], 0.12, 1e-6);
    EXPECT_NEAR(e.hi[2], 0.12, 1e-4);
    model->destroy();
}

// The sky sphere through the model reader: one mesh at material index 0 in
// the default format, every vertex on the unit sphere with its normal to the
// centre and its uv on the image-based light's mapping, every triangle
// facing the centre.
TEST_F(DemoDataTest, TheSkySphereIsAUnitSphereSeenFromInside) {
    const auto model = QIRNO_Model::from_path(file("QIRNO/Models/Sphere.qirno"));
    ASSERT_EQ(model->Meshes.size(), 1u);
    EXPECT_EQ(model->MaterialCount, 1);
    const auto& mesh = model->Meshes[0];
    EXPECT_EQ(mesh->MaterialIndex, 0);
    EXPECT_EQ(mesh->effective_vertex_format()->get_hash(), 39);
    const auto bytes = gm::detail::vertex_buffer_bytes(mesh->VertexBuffer);
    ASSERT_EQ(bytes.size() % (48 * 3), 0u);
    ASSERT_GT(bytes.size(), 0u);
    const double pi = 3.14159265358979323846;
    for (std::size_t at = 0; at < bytes.size(); at += 48 * 3) {
        float corner[3][12];
        std::memcpy(corner, bytes.data() + at, sizeof corner);
        for (const auto& c : corner) {
            ASSERT_NEAR(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]), 1.0, 1e-5);
            for (int k = 0; k < 3; ++k) ASSERT_NEAR(c[3 + k], -c[k], 1e-6);
            ASSERT_NEAR(std::acos(std::clamp<double>(c[2], -1, 1)) / pi, c[7], 1e-5);
            if (std::abs(c[2]) < 0.999 && c[6] > 0.001 && c[6] < 0.999) {
                ASSERT_NEAR(std::atan2(c[1], c[0]) / (2 * pi) + 0.5, c[6], 1e-5);
            }
        }
        // (b - a) x (c - a) points to the centre: against the position
        const float* a = corner[0];
        const float* b = corner[1];
        const float* c = corner[2];
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        ASSERT_LT(n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]), 0.0);
    }
    model->destroy();
}

} // namespace
