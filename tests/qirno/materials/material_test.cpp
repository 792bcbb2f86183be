/*
 * Checks materials as plain objects, without files: their defaults, the shaders they hold per
 * render pass, copying, cloning and the class names they report. The pass tests rely on RenderPass
 * being a bit mask that has to agree with the shader slots after every set and remove. The copy
 * and clone tests then change or compare one object to show that the other is separate. Shaders
 * are wrappers told apart by pointer, and the fixture restarts the library around each test so
 * that the default queue and textures exist.
 */
#include "materials_fixture.hpp"

#include "qirno/materials/base_material.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/lightmap_shader.hpp"
#include "qirno/materials/particle_material.hpp"
#include "qirno/materials/particle_shader.hpp"
#include "qirno/materials/sprite_shader.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/shaders/base_shader.hpp"

namespace {

using qirno_test::MaterialsTest;

// Each call makes a new wrapper around the same engine shader number. The tests can therefore tell
// two shaders apart by pointer although both stand for one program.
std::shared_ptr<QIRNO_BaseShader> some_shader() {
    return std::make_shared<QIRNO_BaseShader>(gm::Shader(27), *qirno::detail::qirno_vformat_default());
}

TEST_F(MaterialsTest, ANewMaterialHasTheDefaults) {
    const QIRNO_Material material;
    EXPECT_EQ(material.RenderPass, 0);
    // Passes run from 0 to 5, and asking for an empty one gives null instead of throwing.
    for (int pass = 0; pass < 6; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_FALSE(material.has_shader(pass));
        EXPECT_EQ(material.get_shader(pass), nullptr);
    }
    ASSERT_NE(material.RenderQueue, nullptr);
    // The pointers are equal, so a new material shares the one default queue and doesn't make its
    // own.
    EXPECT_EQ(material.RenderQueue, qirno_render_queue_get_default());
    EXPECT_EQ(material.RenderQueue->Name, "Default");
    EXPECT_TRUE(material.BaseOpacity.is_none());
    EXPECT_TRUE(material.base_opacity_sprite().is_none());
    EXPECT_FALSE(material.name());
    EXPECT_FALSE(material.OnApply);
    EXPECT_EQ(material.BlendMode, 0);
    EXPECT_EQ(material.Culling, 2);
    EXPECT_TRUE(material.ZWrite);
    EXPECT_TRUE(material.ZTest);
    EXPECT_EQ(material.ZFunc, 4);
    EXPECT_EQ(material.AlphaTest, 1.0);
    EXPECT_FALSE(material.AlphaBlend);
    EXPECT_EQ(material.Mipmapping, 1);
    EXPECT_EQ(material.MipBias, 0.0);
    EXPECT_EQ(material.MipFilter, 2);
    EXPECT_EQ(material.MipMin, 0.0);
    EXPECT_EQ(material.MipMax, 16.0);
    EXPECT_EQ(material.Anisotropy, 16.0);
    EXPECT_TRUE(material.Filtering);
    EXPECT_FALSE(material.Repeat);
    EXPECT_EQ(material.inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_Resource", "QIRNO_Material"}));
}

TEST_F(MaterialsTest, ShadersKeepTheirPassBits) {
    const auto a = some_shader();
    const auto b = some_shader();
    QIRNO_Material material(a);
    // Bit n of the mask stands for pass n. Forward is pass 3, so the constructor's shader gives 1
    // << 3 = 8.
    EXPECT_EQ(material.RenderPass, 8);
    EXPECT_EQ(material.get_shader(QIRNO_ERenderPass::Forward), a);

    // Setting a pass twice replaces the shader and must leave its bit set once. Shadows is pass 0,
    // so the mask becomes 8 | 1 = 9; adding the bit each time would give 10.
    material.set_shader(QIRNO_ERenderPass::Shadows, a).set_shader(QIRNO_ERenderPass::Shadows, b);
    EXPECT_EQ(material.RenderPass, 9);
    EXPECT_EQ(material.get_shader(QIRNO_ERenderPass::Shadows), b);

    // Removing a shader that isn't there must leave the mask alone. Toggling the bit instead of
    // clearing it would wrongly mark Alpha as present.
    material.remove_shader(QIRNO_ERenderPass::Alpha);
    EXPECT_EQ(material.RenderPass, 9);
    material.set_shader(QIRNO_ERenderPass::Alpha, a).remove_shader(QIRNO_ERenderPass::Alpha);
    EXPECT_EQ(material.RenderPass, 9);
    EXPECT_EQ(material.get_shader(QIRNO_ERenderPass::Alpha), nullptr);
}

TEST_F(MaterialsTest, APassWithoutANameTakesNoShader) {
    // a shader in slot 2 would be saved under the key "", which no file
    // can be read back with
    QIRNO_Material material;
    // Slot 2 has no name, and the other values lie outside the range. Shifting by -1 or 64 is
    // undefined in C++, so the pass has to be checked before its bit is computed.
    for (int pass : {2, 6, -1, 64}) {
        SCOPED_TRACE(pass);
        EXPECT_THROW(material.set_shader(pass, some_shader()), QIRNO_Exception);
        // The mask is still 0, so the refusal comes before anything is stored. Asking about the
        // same bad pass is allowed and gives false.
        EXPECT_EQ(material.RenderPass, 0);
        EXPECT_FALSE(material.has_shader(pass));
    }
}

TEST_F(MaterialsTest, CopyGivesTheDestinationItsOwnShaderArray) {
    const auto a = some_shader();
    const auto x = some_shader();
    QIRNO_BaseMaterial source(a);
    source.Culling = 0;
    source.AlphaBlend = true;
    source.MipMax = 3;
    source.BaseOpacityMultiplier = QIRNO_Color(10, 20, 30, 0.5);
    source.ShadowmapBias = 0.25;
    source.OnApply = [](QIRNO_Material&) {};
    QIRNO_BaseMaterial dest;
    const QIRNO_Color* destColor = &dest.BaseOpacityMultiplier;

    // copy writes into its argument and returns the object copied from, so a chained call
    // continues on the source.
    EXPECT_EQ(&source.copy(dest), &source);
    // The change is made after the copy. If both materials shared one shader array, the Shadows
    // shader would show up in the source as well.
    dest.set_shader(QIRNO_ERenderPass::Shadows, x);
    EXPECT_EQ(source.get_shader(QIRNO_ERenderPass::Shadows), nullptr);
    EXPECT_EQ(dest.get_shader(QIRNO_ERenderPass::Forward), a);
    EXPECT_EQ(dest.Culling, 0);
    EXPECT_TRUE(dest.AlphaBlend);
    EXPECT_EQ(dest.MipMax, 3);
    EXPECT_TRUE(dest.OnApply);
    EXPECT_EQ(&dest.BaseOpacityMultiplier, destColor);
    EXPECT_EQ(dest.BaseOpacityMultiplier.Green, 20);
    EXPECT_EQ(dest.ShadowmapBias, 0.25);

    // a copy into itself changes nothing
    source.copy(source);
    // The mask still holds Forward's bit. A copy that emptied the destination's shaders before
    // reading the source would lose them here, as both are the same object.
    EXPECT_EQ(source.RenderPass, 8);
    EXPECT_EQ(source.Culling, 0);
}

TEST_F(MaterialsTest, CloneKeepsTheClassThatDefinesIt) {
    const auto shader = some_shader();
    struct Case {
        const char* label;
        std::shared_ptr<QIRNO_Material> source;
        const char* cloneClass;
    };
    auto particle = std::make_shared<QIRNO_ParticleMaterial>(shader);
    particle->SoftDistance = 2;
    auto lightmapped = std::make_shared<QIRNO_LightmapMaterial>(shader);
    lightmapped->Lightmap = gm::Texture(7);
    // A clone has the class whose clone method runs, which need not be the source's own.
    // QIRNO_LightmapMaterial uses the one it inherits, so its clone is a
    // QIRNO_DefaultLightmapMaterial; the other sources give their own class.
    const Case cases[] = {
        {"material", std::make_shared<QIRNO_Material>(shader), "QIRNO_Material"},
        {"base", std::make_shared<QIRNO_BaseMaterial>(shader), "QIRNO_BaseMaterial"},
        {"default", std::make_shared<QIRNO_DefaultMaterial>(shader), "QIRNO_DefaultMaterial"},
        {"default lightmap", std::make_shared<QIRNO_DefaultLightmapMaterial>(shader), "QIRNO_DefaultLightmapMaterial"},
        {"lightmap", lightmapped, "QIRNO_DefaultLightmapMaterial"},
        {"particle", particle, "QIRNO_ParticleMaterial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto clone = c.source->clone();
        EXPECT_NE(clone, c.source);
        EXPECT_EQ(clone->class_name(), c.cloneClass);
        EXPECT_EQ(clone->get_shader(QIRNO_ERenderPass::Forward), shader);
        // A clone is a new resource that belongs to no file, so it has neither a path nor the
        // loaded mark.
        EXPECT_FALSE(clone->IsLoaded);
        EXPECT_FALSE(clone->Path);
    }
    // The member added by the derived class has to be copied too, not only those of the base. The
    // cast would give null if the clone had a lesser class.
    EXPECT_EQ(std::dynamic_pointer_cast<QIRNO_ParticleMaterial>(particle->clone())->SoftDistance, 2);
    EXPECT_EQ(std::dynamic_pointer_cast<QIRNO_DefaultLightmapMaterial>(lightmapped->clone())->Lightmap, gm::Texture(7));
    EXPECT_FALSE(lightmapped->clone()->is_instance<QIRNO_LightmapMaterial>());
    EXPECT_TRUE(lightmapped->is_instance<QIRNO_DefaultMaterial>());
}

TEST_F(MaterialsTest, ANewDefaultMaterialHoldsTheDefaultTextures) {
    const QIRNO_DefaultMaterial material;
    // Two things are checked in turn: that the member is set, and that the texture in it is a real
    // one. The first test also guards the access in the second.
    EXPECT_TRUE(material.NormalSmoothness && !material.NormalSmoothness->is_none());
    EXPECT_TRUE(material.SpecularColor && !material.SpecularColor->is_none());
    EXPECT_TRUE(material.Subsurface && !material.Subsurface->is_none());
    // Both members hold the same default texture. Roughness and metallic stay unset, because a new
    // material uses the smoothness and specular pair.
    EXPECT_EQ(material.Subsurface, material.Emissive);
    EXPECT_FALSE(material.NormalRoughness);
    EXPECT_FALSE(material.MetallicAO);
    EXPECT_EQ(material.BaseOpacityMultiplier.Red, 255);
    EXPECT_EQ(material.BaseOpacityMultiplier.Alpha, 1);
    EXPECT_EQ(material.TextureScale.X, 1);
    EXPECT_EQ(material.TextureOffset.Y, 0);
    EXPECT_EQ(material.RenderPass, 0);
}

} // namespace

namespace {

using qirno_test::MaterialsTest;

// inheritance lists names from the root class down to the object's own, so a class that leaves its
// name out or adds it in the wrong place fails here.
TEST_F(MaterialsTest, EveryClassNamesItsWholeLine) {
    using Names = std::vector<std::string>;
    const Names material{"QIRNO_Class", "QIRNO_Resource", "QIRNO_Material", "QIRNO_BaseMaterial",
                         "QIRNO_DefaultMaterial"};
    const Names shader{"QIRNO_Class", "QIRNO_Shader", "QIRNO_BaseShader", "QIRNO_DefaultShader"};
    // The list is taken by value, so the shared material and shader prefixes stay unchanged and
    // can be extended again for the next case.
    const auto plus = [](Names names, std::initializer_list<const char*> more) {
        names.insert(names.end(), more.begin(), more.end());
        return names;
    };
    struct Case {
        const char* label;
        // Holding each object by its root class makes the inheritance call go through the base
        // pointer, as library code that knows only the root would.
        std::shared_ptr<QIRNO_Class> object;
        Names inheritance;
    };
    const Case cases[] = {
        {"lightmap material", std::make_shared<QIRNO_LightmapMaterial>(),
         plus(material, {"QIRNO_DefaultLightmapMaterial", "QIRNO_LightmapMaterial"})},
        {"particle material", std::make_shared<QIRNO_ParticleMaterial>(), plus(material, {"QIRNO_ParticleMaterial"})},
        {"lightmap shader", std::make_shared<QIRNO_LightmapShader>(),
         plus(shader, {"QIRNO_DefaultLightmapShader", "QIRNO_LightmapShader"})},
        {"sprite shader", std::make_shared<QIRNO_DefaultSpriteShader>(), plus(shader, {"QIRNO_DefaultSpriteShader"})},
        {"particle shader", std::make_shared<QIRNO_ParticleShader>(), plus(shader, {"QIRNO_ParticleShader"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.object->inheritance(), c.inheritance);
    }
    // a shader made without a program has no variant
    EXPECT_TRUE(QIRNO_ParticleShader().get_variant(*qirno::detail::qirno_vformat_default()).is_none());
}

} // namespace
