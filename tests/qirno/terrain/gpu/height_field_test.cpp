// Heights read from heightmaps drawn on the GPU and read back.
#include "terrain_gpu_fixture.hpp"

#include "engine/core/ds.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/vertex_buffer.hpp"

namespace qirno_test {
namespace {

using HeightField = TerrainGpuTest;

double height(const QIRNO_Terrain& terrain, int i, int j) {
    return gm::ds_grid_get(terrain.height_grid(), i, j).as_real();
}

TEST_F(HeightField, TheGreenByteIsTheHeightAndRowZeroIsTheTop) {
    // grey 40 everywhere, one pixel in column 3, row 1 (of 5 x 4) coloured
    // with green 200 and red and blue far from it
    auto pixels = filled(5, 4, 40, 40, 40, 255);
    put(pixels, 5, 3, 1, 250, 200, 7, 255);
    const gm::Sprite sprite = sprite_of(5, 4, {pixels});
    QIRNO_Terrain terrain;
    terrain.from_heightmap(sprite);
    EXPECT_EQ(terrain.Size.X, 5.0);
    EXPECT_EQ(terrain.Size.Y, 4.0);
    EXPECT_EQ(gm::ds_grid_width(terrain.height_grid()), 5);
    EXPECT_EQ(gm::ds_grid_height(terrain.normal_smooth_grid(2)), 4);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j));
            EXPECT_EQ(height(terrain, i, j), i == 3 && j == 1 ? 200.0 : 40.0);
            EXPECT_EQ(gm::ds_grid_get(terrain.normal_grid(2), i, j).as_real(), 1.0);
        }
    terrain.destroy();
}

TEST_F(HeightField, TransparentPixelsReadAsZeroWhateverTheSurfaceHeld) {
    // a new surface's content is undefined (here the driver hands out zeroed
    // memory, so the order of the calls shows it): the surface is cleared to
    // transparent black once it is the target, before the sprite is drawn
    gm::gpu_recorder_start();
    QIRNO_Terrain probe;
    probe.from_heightmap(sprite_of(2, 2, {filled(2, 2, 9, 9, 9, 0)}));
    std::vector<gm::GpuCallKind> order;
    for (const gm::GpuCall& call : gm::gpu_recorder_calls())
        if (call.kind == gm::GpuCallKind::TargetSet || call.kind == gm::GpuCallKind::Clear ||
            call.kind == gm::GpuCallKind::Submit || call.kind == gm::GpuCallKind::TargetReset) {
            order.push_back(call.kind);
            if (call.kind == gm::GpuCallKind::Clear) {
                EXPECT_EQ(call.values, (std::vector<double>{0, 0}));
            }
        }
    gm::gpu_recorder_stop();
    EXPECT_EQ(order, (std::vector<gm::GpuCallKind>{gm::GpuCallKind::TargetSet, gm::GpuCallKind::Clear,
                                                   gm::GpuCallKind::Submit, gm::GpuCallKind::TargetReset}));
    EXPECT_EQ(height(probe, 1, 1), 0.0);
    probe.destroy();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto pixels = filled(8, 8, 0, 0, 0, 0);
        put(pixels, 8, 2, 5, 90, 90, 90, 255);
        QIRNO_Terrain terrain;
        terrain.from_heightmap(sprite_of(8, 8, {pixels}));
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) EXPECT_EQ(height(terrain, i, j), i == 2 && j == 5 ? 90.0 : 0.0);
        // and a white surface of the same size between the rounds
        QIRNO_Terrain white;
        white.from_heightmap(sprite_of(8, 8, {filled(8, 8, 255, 255, 255, 255)}));
        EXPECT_EQ(height(white, 4, 4), 255.0);
        white.destroy();
        terrain.destroy();
    }
}

TEST_F(HeightField, TheConstructorReadsFrameZeroSmoothsAndBuildsTheMesh) {
    const gm::Sprite sprite = sprite_of(4, 3, {filled(4, 3, 0, 60, 0, 255), filled(4, 3, 0, 120, 0, 255)});
    QIRNO_Terrain first(sprite);
    EXPECT_EQ(height(first, 1, 1), 60.0);
    EXPECT_EQ(gm::vertex_get_number(first.VertexBuffer), 6 * 3 * 2);
    QIRNO_Terrain second(sprite, 1);
    EXPECT_EQ(height(second, 2, 2), 120.0);
    QIRNO_Terrain again;
    again.from_heightmap(sprite, 1).from_heightmap(sprite);
    EXPECT_EQ(height(again, 0, 0), 60.0);
    first.destroy();
    second.destroy();
    again.destroy();
}

} // namespace
} // namespace qirno_test
