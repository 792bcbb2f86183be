/*
 * Checks the sprites that material setters bake from constant values: the bytes of their texel,
 * which of them are freed when a setter, copy or destroy() replaces them, and baking after the
 * shared surface was lost. Pixels are read through the fixture's texel(). Ownership is judged by
 * taking a sprite handle before a step and asking sprite_exists() after it. The materials here are
 * released by an explicit destroy(), so a new test has to do the same.
 */
#include "materials_gpu_fixture.hpp"

#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/materials_state.hpp"

#include <cstdlib>
#include <functional>

namespace {

using namespace qirno_test;

// Alpha bytes may round either way from k + 0.5.
void expect_texel(const std::vector<int>& got, const std::vector<int>& want) {
    // texel() returns an empty vector when there is no pixel to read, so the size is checked
    // before indexing. The ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], want[i]) << "channel " << i;
    // Alpha 0.5 is 127.5 in bytes, so a wanted 128 admits 127 to 129, while the colour channels
    // above must match exactly.
    EXPECT_LE(std::abs(got[3] - want[3]), 1) << "alpha";
}

// Each row runs one setter on a fresh material and hands back the sprite it baked, so the loop can
// compare the texel and then check that destroy() frees that same sprite.
TEST_F(MaterialsGpuTest, SettersBakeTheirTexels) {
    struct Case {
        const char* label;
        std::function<gm::Sprite(QIRNO_DefaultMaterial&)> bake;
        std::vector<int> texel;
    };
    // The emissive rows fit a colour scaled by a multiplier in alpha, with a range of 6. Three
    // times red: 3 / 6 * 255 = 127.5, rounded up to 128, and red becomes 3 / (6 * 128 / 255) =
    // 0.996, stored as 254. White: 42.5 rounds up to 43, which leaves 252 in the channels. Black
    // keeps alpha 1, not 0.
    const Case cases[] = {
        {"base opacity from an engine colour",
         [](QIRNO_DefaultMaterial& m) { return m.set_base_opacity(255, 0.5).base_opacity_sprite(); },
         {255, 0, 0, 128}},
        {"base opacity from a colour ignores the second argument",
         [](QIRNO_DefaultMaterial& m) { return m.set_base_opacity(QIRNO_Color(0, 255, 0, 1)).base_opacity_sprite(); },
         {0, 255, 0, 255}},
        {"normal and smoothness",
         [](QIRNO_DefaultMaterial& m) {
             // The expected bytes fit n * 0.5 + 0.5 scaled to 255: a component of 0 gives 127.5,
             // stored as 127, and 1 gives 255.
             return m.set_normal_smoothness(QIRNO_Vec3(0, 0, 1), 0.5).normal_smoothness_sprite();
         },
         {127, 127, 255, 128}},
        {"a long normal is normalised",
         [](QIRNO_DefaultMaterial& m) {
             // Length 5 is reduced to (0, 0, 1) before encoding, so the colour equals that of the
             // row above; 0.25 * 255 = 63.75 gives alpha 64.
             return m.set_normal_roughness(QIRNO_Vec3(0, 0, 5), 0.25).normal_roughness_sprite();
         },
         {127, 127, 255, 64}},
        {"normal (-1, 0, 0)",
         [](QIRNO_DefaultMaterial& m) {
             return m.set_normal_roughness(QIRNO_Vec3(-1, 0, 0), 1).normal_roughness_sprite();
         },
         {0, 127, 127, 255}},
        {"normal (1, 1, 1)",
         [](QIRNO_DefaultMaterial& m) {
             // Normalised, each component is 0.577; 0.577 * 0.5 + 0.5 = 0.789, and times 255 that
             // is 201.
             return m.set_normal_roughness(QIRNO_Vec3(1, 1, 1), 1).normal_roughness_sprite();
         },
         {201, 201, 201, 255}},
        {"the zero normal",
         [](QIRNO_DefaultMaterial& m) {
             // A zero vector has no direction to normalise; it must come out as the midpoint 127
             // in all three channels and not as the result of a division by zero.
             return m.set_normal_roughness(QIRNO_Vec3(0, 0, 0), 1).normal_roughness_sprite();
         },
         {127, 127, 127, 255}},
        {"specular colour is opaque",
         [](QIRNO_DefaultMaterial& m) {
             // The colour's own alpha of 0.2 must not reach the texel.
             return m.set_specular_color(QIRNO_Color(255, 128, 0, 0.2)).specular_color_sprite();
         },
         {255, 128, 0, 255}},
        {"metallic and occlusion keep their colour at alpha 0",
         [](QIRNO_DefaultMaterial& m) { return m.set_metallic_ao(1, 0.5).metallic_ao_sprite(); },
         {255, 127, 0, 0}},
        {"subsurface from an engine colour",
         [](QIRNO_DefaultMaterial& m) {
             // 0.3 * 255 = 76.5, so the tolerance on alpha matters here.
             return m.set_subsurface(gm::make_colour_rgb(255, 128, 0), 0.3).subsurface_sprite();
         },
         {255, 128, 0, 77}},
        {"emissive white",
         [](QIRNO_DefaultMaterial& m) { return m.set_emissive(255, 255, 255).emissive_sprite(); },
         {252, 252, 252, 43}},
        {"emissive six times red",
         [](QIRNO_DefaultMaterial& m) { return m.set_emissive(QIRNO_Color(1530, 0, 0)).emissive_sprite(); },
         {255, 0, 0, 255}},
        {"emissive three times red",
         [](QIRNO_DefaultMaterial& m) { return m.set_emissive(765, 0, 0).emissive_sprite(); },
         {254, 0, 0, 128}},
        {"emissive black",
         [](QIRNO_DefaultMaterial& m) { return m.set_emissive(0, 0, 0).emissive_sprite(); },
         {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_DefaultMaterial material;
        const gm::Sprite sprite = c.bake(material);
        ASSERT_TRUE(gm::sprite_exists(sprite));
        expect_texel(texel(sprite), c.texel);
        material.destroy();
        EXPECT_FALSE(gm::sprite_exists(sprite));
    }
}

// Smoothness and roughness share one normal slot, and specular colour and metallic share another:
// setting one member must free the twin's baked sprite and empty its optional, so that a material
// holds one of the two at a time.
TEST_F(MaterialsGpuTest, PairSettersReplaceTheirTwin) {
    QIRNO_DefaultMaterial material;
    material.set_normal_smoothness(QIRNO_Vec3(0, 0, 1), 0.5);
    const gm::Sprite first = material.normal_smoothness_sprite();
    material.set_normal_roughness(QIRNO_Vec3(0, 0, 1), 0.5);
    EXPECT_FALSE(gm::sprite_exists(first));
    EXPECT_FALSE(material.NormalSmoothness);
    EXPECT_TRUE(material.normal_smoothness_sprite().is_none());
    // The public texture member and the baked sprite must agree, as they are two views of one
    // bake.
    EXPECT_EQ(material.NormalRoughness, gm::sprite_get_texture(material.normal_roughness_sprite(), 0));

    material.set_metallic_ao(0, 1);
    EXPECT_FALSE(material.SpecularColor);
    const gm::Sprite metallic = material.metallic_ao_sprite();
    material.set_metallic_ao(1, 1);
    EXPECT_FALSE(gm::sprite_exists(metallic)) << "one baked sprite per member";
    material.destroy();
}

TEST_F(MaterialsGpuTest, CopiesOwnDuplicatesOfBakedTextures) {
    QIRNO_DefaultLightmapMaterial a;
    a.set_base_opacity(255, 1).set_specular_color(QIRNO_Color(10, 20, 30));
    // These handles are assigned directly and have no baked sprite behind them, so the material
    // does not own them and a copy may only pass them on.
    a.Emissive = gm::Texture(1234);
    a.Lightmap = gm::Texture(99);
    QIRNO_DefaultLightmapMaterial b;
    b.set_metallic_ao(1, 1).set_base_opacity(0, 1);
    const gm::Sprite bMetallic = b.metallic_ao_sprite();
    const gm::Sprite bBase = b.base_opacity_sprite();

    // copy() writes into its argument and returns the source. The sprites that b had baked are
    // overwritten, so they must be freed, and MetallicAO is emptied because a uses its twin.
    EXPECT_EQ(&a.copy(b), &a);
    EXPECT_FALSE(gm::sprite_exists(bMetallic));
    EXPECT_FALSE(gm::sprite_exists(bBase));
    EXPECT_FALSE(b.MetallicAO);
    EXPECT_NE(b.specular_color_sprite(), a.specular_color_sprite());
    EXPECT_EQ(b.Emissive, gm::Texture(1234)) << "a texture from outside is shared";
    EXPECT_EQ(b.Lightmap, gm::Texture(99));

    // Destroying the source shows that the copies are real duplicates: a shared sprite would
    // vanish from b here.
    a.destroy();
    EXPECT_TRUE(gm::sprite_exists(b.specular_color_sprite()));
    EXPECT_TRUE(gm::sprite_exists(b.base_opacity_sprite()));
    expect_texel(texel(b.specular_color_sprite()), {10, 20, 30, 255});

    // clone() is declared on a base type; the cast gives null unless the clone kept the lightmap
    // material's class.
    const auto clone = std::dynamic_pointer_cast<QIRNO_DefaultLightmapMaterial>(b.clone());
    EXPECT_NE(clone->specular_color_sprite(), b.specular_color_sprite());
    EXPECT_TRUE(gm::sprite_exists(clone->specular_color_sprite()));
    clone->destroy();
    b.destroy();
}

// With source and target the same, freeing the target's sprites before duplicating the source's
// would destroy what is to be copied. The handles must come through unchanged.
TEST_F(MaterialsGpuTest, ACopyIntoItselfKeepsItsBakedTextures) {
    QIRNO_DefaultMaterial a;
    a.set_base_opacity(255, 1).set_emissive(255, 0, 0);
    const gm::Sprite base = a.base_opacity_sprite();
    const gm::Sprite emissive = a.emissive_sprite();
    a.copy(a);
    EXPECT_EQ(a.base_opacity_sprite(), base);
    EXPECT_EQ(a.emissive_sprite(), emissive);
    EXPECT_TRUE(gm::sprite_exists(base));
    EXPECT_TRUE(gm::sprite_exists(emissive));
    EXPECT_EQ(a.BaseOpacity, gm::sprite_get_texture(base, 0));
    a.destroy();
}

TEST_F(MaterialsGpuTest, ALostBakeSurfaceIsMadeAgain) {
    QIRNO_Material a;
    // The first bake makes sure that the shared surface exists, so that there is one to lose.
    a.set_base_opacity(gm::c_blue, 1);
    expect_texel(texel(a.base_opacity_sprite()), {0, 0, 255, 255});
    // as a lost device does
    gm::detail::surface_mark_lost(qirno::detail::materials_state().bakeSurface);
    // Red follows blue so that pixels left over from the first bake could not pass for a new one.
    a.set_base_opacity(gm::c_red, 1);
    expect_texel(texel(a.base_opacity_sprite()), {255, 0, 0, 255});
    a.destroy();
}

} // namespace
