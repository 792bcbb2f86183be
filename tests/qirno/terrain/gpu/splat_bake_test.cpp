// The splatmap's four weights baked into one integer per texel on the GPU.
#include "terrain_gpu_fixture.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/materials/default_material.hpp"

#include "engine/core/ds.hpp"
#include "engine/gpu/texture.hpp"

#include <cstdint>

namespace qirno_test {
namespace {

using SplatBake = TerrainGpuTest;

// The grid stores reals; a 32-bit integer fits a double exactly, so the cast back loses nothing.
std::uint64_t packed(const QIRNO_Terrain& terrain, int x, int y) {
    return static_cast<std::uint64_t>(gm::ds_grid_get(terrain.splatmap_grid(), x, y).as_real());
}

TEST_F(SplatBake, AFourByFourSplatmapPacksOneByteALayer) {
    // texel (x, y) holds red = a[x], green = b[y], blue = 200 on the diagonal,
    // alpha = 255 in the top row; one texel all 0 and one all 255
    const std::uint8_t a[4] = {127, 128, 200, 255};
    const std::uint8_t b[4] = {0, 127, 128, 255};
    auto pixels = filled(4, 4, 0, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) put(pixels, 4, x, y, a[x], b[y], x == y ? 200 : 0, y == 0 ? 255 : 0);
    // These two must come after the loop, which gave (0, 3) a green of 255 and (3, 0) a green of
    // 0.
    put(pixels, 4, 0, 3, 0, 0, 0, 0);
    put(pixels, 4, 3, 0, 255, 255, 255, 255);
    const gm::Sprite sprite = sprite_of(4, 4, {pixels});

    QIRNO_Terrain terrain;
    terrain.Splatmap = gm::sprite_get_texture(sprite, 0);
    EXPECT_EQ(&terrain.build_layer_index(), &terrain);
    // Fatal on a wrong size, so the loop below never reads outside the grid.
    ASSERT_EQ(gm::ds_grid_width(terrain.splatmap_grid()), 4);
    ASSERT_EQ(gm::ds_grid_height(terrain.splatmap_grid()), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE("texel " + std::to_string(x) + ", " + std::to_string(y));
            const std::size_t i = (static_cast<std::size_t>(y) * 4 + x) * 4;
            // Red is the top byte, alpha the lowest. Each byte is widened before the shift because
            // a red of 128 or more shifted by 24 would overflow an int. Texel (1, 1) is 128, 127,
            // 200, 0 and packs to 2155857920.
            const std::uint64_t want = std::uint64_t{pixels[i]} << 24 | std::uint64_t{pixels[i + 1]} << 16 |
                                       std::uint64_t{pixels[i + 2]} << 8 | pixels[i + 3];
            EXPECT_EQ(packed(terrain, x, y), want);
        }
    EXPECT_EQ(packed(terrain, 3, 0), 4294967295u);
    EXPECT_EQ(packed(terrain, 0, 3), 0u);

    // the lookup over a terrain of 4 x 4 cells, layers 1 and 2 defined:
    // texel (0, 1) has red 127 and green 127, texel (1, 2) red 128
    const auto material = std::make_shared<QIRNO_DefaultMaterial>();
    // As many cells as the splatmap has texels, so position (x + 0.5, y + 0.5) falls in the middle
    // of texel (x, y).
    terrain.Size = QIRNO_Vec2(4, 4);
    terrain.Layer[0] = terrain.Layer[1] = terrain.Layer[2] = material;
    EXPECT_EQ(terrain.get_layer(0.5, 1.5), 0);
    // Red and green are both 128 here, and the higher layer wins.
    EXPECT_EQ(terrain.get_layer(1.5, 2.5), 2);
    // Red is 128 but green only 127, so layer 2 drops out; blue is 200, yet only layers 0 to 2
    // were given a material.
    EXPECT_EQ(terrain.get_layer(1.5, 1.5), 1);
    // Even with 1.0 as the third argument a byte of 255 is enough.
    EXPECT_EQ(terrain.get_layer(3.5, 0.5, 1.0), 2);
    terrain.destroy();
}

TEST_F(SplatBake, ASecondSplatmapOfAnotherSizeRewritesTheWholeGrid) {
    QIRNO_Terrain terrain;
    terrain.Splatmap = gm::sprite_get_texture(sprite_of(4, 4, {filled(4, 4, 255, 0, 0, 0)}), 0);
    terrain.build_layer_index();
    // 49 wide: 1 / (1 / 49) is 49.00000000000001, rounded to whole texels
    terrain.Splatmap = gm::sprite_get_texture(sprite_of(49, 3, {filled(49, 3, 0, 0, 10, 20)}), 0);
    terrain.build_layer_index();
    ASSERT_EQ(gm::ds_grid_width(terrain.splatmap_grid()), 49);
    ASSERT_EQ(gm::ds_grid_height(terrain.splatmap_grid()), 3);
    // Blue 10 and alpha 20 pack to 2580. A texel left from the first bake would still carry 255 in
    // its top byte.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 49; ++x) EXPECT_EQ(packed(terrain, x, y), 10u << 8 | 20u);
    terrain.destroy();
}

TEST_F(SplatBake, NoSplatmapIsRefusedAndLeavesTheIndexAsItWas) {
    QIRNO_Terrain terrain;
    terrain.Splatmap = gm::sprite_get_texture(sprite_of(2, 2, {filled(2, 2, 0, 255, 0, 0)}), 0);
    terrain.build_layer_index();
    const gm::Sprite gone = sprite_of(3, 3, {filled(3, 3, 0, 0, 0, 0)});
    // The texture is taken while the sprite still exists, so the handle is not null but refers to
    // something deleted.
    const gm::Texture stale = gm::sprite_get_texture(gone, 0);
    gm::sprite_delete(gone);
    for (const auto& [label, texture] : std::vector<std::pair<std::string, gm::Texture>>{
             {"the null pointer", gm::Texture()}, {"a texture that is gone", stale}}) {
        SCOPED_TRACE(label);
        terrain.Splatmap = texture;
        try {
            terrain.build_layer_index();
            // Not fatal, so the grid checks below and the second case still run.
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_NE(e.Message.find("Splatmap"), std::string::npos) << e.Message;
        }
        // Still the 2 x 2 bake of pure green: a refusal must come before the grid is resized or
        // written.
        EXPECT_EQ(gm::ds_grid_width(terrain.splatmap_grid()), 2);
        EXPECT_EQ(packed(terrain, 1, 1), 255u << 16);
    }
    terrain.destroy();
}

} // namespace
} // namespace qirno_test
