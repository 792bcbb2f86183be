// The built-in sprites hold what the shaders and materials take them for.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "qirno.hpp"
#include "qirno/gizmo/gizmo_assets.hpp"
#include "qirno/materials/materials_assets.hpp"
#include "qirno/particles/particles_assets.hpp"
#include "qirno/renderers/renderers_assets.hpp"
#include "qirno/shaders/shaders_assets.hpp"
#include "qirno/shaders/shaders_startup.hpp"
#include "qirno/shaders/sprite_assets.hpp"
#include "qirno/terrain/terrain_assets.hpp"

#include "engine/core/asset_manifest.hpp"

namespace {

// Reads one pixel of frame 0 as red, green, blue, alpha. Rows are stored one after another with
// four bytes a pixel, so in the 256 wide table texel(7, 0, 15) starts at byte (15 * 256 + 0) * 4 =
// 15360. Neither the image pointer nor x and y are checked here: the index must name a sprite with
// an image, and the position must lie inside it.
std::array<int, 4> texel(int index, int x = 0, int y = 0) {
    const auto* image = gm::detail::sprite_image(qirno::detail::qirno_sprite_asset(index));
    const std::size_t p = (static_cast<std::size_t>(y) * image->width + x) * 4;
    const auto& f = image->frames.at(0);
    return {f[p], f[p + 1], f[p + 2], f[p + 3]};
}

// Each folder registers its own images from its start-up (the materials and
// renderers folders theirs), so the library is started as a game starts it.
class SpriteAssets : public ::testing::Test {
protected:
    void SetUp() override { qirno_startup(); }
    void TearDown() override { qirno_shutdown(); }
};

TEST_F(SpriteAssets, EachIndexHoldsItsNeutralValue) {
    struct Case {
        const char* label;
        int index;
        std::array<int, 4> rgba;
    };
    // The specular grey follows a plain 2.2 power curve: 0.04 ^ (1 / 2.2) * 255 is about 59, where
    // the piecewise sRGB curve would give about 56. In the normal, 128 / 255 * 2 - 1 is about
    // 0.004, the nearest a byte comes to zero, and the same byte in alpha reads as 0.502.
    const Case cases[] = {
        {"4: a dielectric's 4 % specular, sRGB", 4, {59, 59, 59, 255}},
        {"5: white, no occlusion", 5, {255, 255, 255, 255}},
        {"6: flat normal, smoothness 0.5", 6, {128, 128, 255, 128}},
        {"8: nothing: no light, no emission", 8, {0, 0, 0, 0}},
        {"17: white base", 17, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(texel(c.index), c.rgba);
        // A second texel away from the first row and column, which an image with only its first
        // pixel set would fail. It needs an image of at least 4 by 4.
        EXPECT_EQ(texel(c.index, 3, 3), c.rgba) << "the whole image";
    }
}

TEST_F(SpriteAssets, ColourGradingTableIsTheIdentity) {
    const auto* image = gm::detail::sprite_image(qirno::detail::qirno_sprite_asset(7));
    // The size is asserted, not just expected, because the reads below go up to column 240 and row
    // 15 and would leave a smaller image.
    ASSERT_EQ(image->width, 256);
    ASSERT_EQ(image->height, 16);
    // slice = blue, column in the slice = red, row = green
    EXPECT_EQ(texel(7, 0, 0), (std::array<int, 4>{0, 0, 0, 255}));
    EXPECT_EQ(texel(7, 15, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(texel(7, 0, 15), (std::array<int, 4>{0, 255, 0, 255}));
    // Column 240 is 15 * 16, the first column of the last slice, so blue is full while red is
    // still 0.
    EXPECT_EQ(texel(7, 240, 0), (std::array<int, 4>{0, 0, 255, 255}));
    // A point inside the table, where swapped axes would show. Sixteen steps cover 0 to 255, so
    // one step is 17: red 3 * 17 = 51, green 7 * 17 = 119, blue 5 * 17 = 85.
    EXPECT_EQ(texel(7, 16 * 5 + 3, 7), (std::array<int, 4>{51, 119, 85, 255}));
}

TEST_F(SpriteAssets, MadeOnceAndUnknownIndicesRefused) {
    // Equal handles show that the second request returns the sprite made by the first.
    EXPECT_EQ(qirno::detail::qirno_sprite_asset(5), qirno::detail::qirno_sprite_asset(5));
    EXPECT_THROW(qirno::detail::qirno_sprite_asset(60000), QIRNO_Exception);
    // The handle is kept because asking for index 8 again after the shutdown would not tell
    // whether this sprite was deleted.
    const gm::Sprite before = qirno::detail::qirno_sprite_asset(8);
    qirno::detail::shaders_shutdown();
    EXPECT_FALSE(gm::sprite_exists(before)) << "the shutdown deletes what it made";
    // a restart registers the same images again, which changes nothing
    qirno_shutdown();
    // Leaves the library started again, so that the fixture's TearDown has a run to end.
    qirno_startup();
    EXPECT_EQ(texel(7, 15, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(gm::detail::asset_registered("sprite", 7)->name, "SprQIRNO_ColorGradingIdentity");
}

struct NamedSprite {
    int index;
    const char* name;
};

// Every sprite the library names in code beside the name it registers it
// under.
const NamedSprite named_sprites[] = {
    {qirno::detail::sprite_white, "SprQIRNO_White"},
    {qirno::detail::sprite_black, "SprQIRNO_Black"},
    {qirno::detail::sprite_default_specular, "SprQIRNO_DefaultSpecular"},
    {qirno::detail::sprite_default_normal, "SprQIRNO_DefaultNormal"},
    {qirno::detail::sprite_default_base, "SprQIRNO_DefaultBase"},
    {qirno::detail::sprite_color_grading_identity, "SprQIRNO_ColorGradingIdentity"},
    {qirno::detail::sprite_particle, "SprQIRNO_Particle"},
    {qirno::detail::sprite_gizmo, "SprQIRNO_Gizmo"},
    {qirno::detail::sprite_terrain_heightmap, "SprQIRNO_TerrainHeightmap"},
    {qirno::detail::sprite_terrain_splatmap, "SprQIRNO_TerrainSplatmap"},
    {qirno::detail::sprite_terrain_grass, "SprQIRNO_TerrainGrass"},
    {qirno::detail::sprite_terrain_dirt, "SprQIRNO_TerrainDirt"},
};

// A renumbered registration cannot leave code drawing with another image.
TEST_F(SpriteAssets, EachNameInCodeIsTheEntryRegisteredUnderIt) {
    for (const NamedSprite& sprite : named_sprites) {
        SCOPED_TRACE(sprite.name);
        // The lookup gives null for an index without an entry, so the assertion after it must come
        // before the name is read.
        const gm::AssetEntry* entry = gm::detail::asset_find("sprite", sprite.index);
        ASSERT_NE(entry, nullptr) << "no sprite " << sprite.index;
        EXPECT_EQ(entry->name, sprite.name);
    }
}

// A sprite the library adds and reaches by number fails here first.
TEST_F(SpriteAssets, EverySpriteTheLibraryRegistersHasANameInCode) {
    // Matching by name is enough here, since the test above ties each name to its index.
    std::set<std::string> names;
    for (const NamedSprite& sprite : named_sprites) names.insert(sprite.name);
    int checked = 0;
    for (const gm::AssetEntry& entry : gm::detail::asset_manifest_of_kind("sprite")) {
        if (!entry.image)
            continue; // read from the data, not made by the library
        ++checked;
        EXPECT_EQ(names.count(entry.name), 1u) << entry.index << " " << entry.name << " has no name";
    }
    // Without this count the test would also pass if the manifest held no sprite with an image, as
    // the loop would then compare nothing.
    EXPECT_GT(checked, 0) << "no registered sprite was checked";
}

// A plain TEST without the fixture: the binding is exercised with no call to qirno_startup().
TEST(VertexStageBinding, WithoutTheNativeLibraryItIsTheEnginesBinding) {
    EXPECT_FALSE(qirno::detail::qirno_d3d11_init());
    EXPECT_FALSE(qirno::detail::qirno_d3d11_init()) << "decided once";
    gm::gpu_recorder_start();
    qirno_texture_set_stage_vs(3, gm::Texture(7));
    gm::gpu_recorder_stop();
    const auto& calls = gm::gpu_recorder_calls();
    // Exactly one call may be recorded, and the assertion also keeps calls[0] from reading an
    // empty list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, gm::GpuCallKind::TextureStage);
    EXPECT_EQ(calls[0].stage, 3);
    EXPECT_EQ(calls[0].texture, 7);
}

} // namespace
