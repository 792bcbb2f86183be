#pragma once

// What the terrain tests share: the library on the engine's recording
// device (no context), and height fields written straight into a terrain's
// grids, as from_heightmap leaves them, without drawing a sprite.

#include "qirno/core/exception.hpp"
#include "qirno/startup.hpp"
#include "qirno/terrain/terrain.hpp"

#include "engine/core/ds.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/gpu/context.hpp"

#include "support/fresh_library.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace qirno_test {

class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override { restart_on_null_device(); }
    void TearDown() override {
        qirno_shutdown();
        gm::engine_shutdown();
    }
};

// Sizes the seven grids w x h as from_heightmap does (normals (0, 0, 1)),
// sets Size and fills the heights with height(i, j).
inline void set_heights(QIRNO_Terrain& terrain, int w, int h, const std::function<double(int, int)>& height) {
    terrain.Size.X = w;
    terrain.Size.Y = h;
    gm::ds_grid_resize(terrain.height_grid(), w, h);
    for (int axis = 0; axis < 3; ++axis) {
        gm::ds_grid_resize(terrain.normal_grid(axis), w, h);
        gm::ds_grid_clear(terrain.normal_grid(axis), axis == 2 ? 1.0 : 0.0);
        gm::ds_grid_resize(terrain.normal_smooth_grid(axis), w, h);
        gm::ds_grid_clear(terrain.normal_smooth_grid(axis), axis == 2 ? 1.0 : 0.0);
    }
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) gm::ds_grid_set(terrain.height_grid(), i, j, height(i, j));
}

inline double cell(gm::DsGrid grid, int i, int j) { return gm::ds_grid_get(grid, i, j).as_real(); }

// A normalised (x, y, z), for expected normals worked by hand.
inline QIRNO_Vec3 unit(double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    return QIRNO_Vec3(x / l, y / l, z / l);
}

inline void expect_near_vec(const QIRNO_Vec3& got, const QIRNO_Vec3& want, double tolerance = 1e-12) {
    EXPECT_NEAR(got.X, want.X, tolerance);
    EXPECT_NEAR(got.Y, want.Y, tolerance);
    EXPECT_NEAR(got.Z, want.Z, tolerance);
}

// `call` throws a QIRNO_Exception whose message holds every one of `words`.
inline void expect_refusal(const std::function<void()>& call, const std::vector<std::string>& words) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        for (const std::string& word : words) EXPECT_NE(e.Message.find(word), std::string::npos) << e.Message;
    }
}

} // namespace qirno_test
