/*
 * Checks the built-in shaders and materials through the two name registries and through their
 * getter functions. Several names lead to one shared object, so the tables pair each name with the
 * class, the programs or shader, and the name the object ends up with. The remaining tests cover
 * the unlit pair that has no name, the sky's render state and place in the queue, what happens
 * when names are registered again, and the global lightmap texture. Objects are mostly compared by
 * pointer, because sharing one instance is part of what is tested.
 */
#include "materials_fixture.hpp"

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/lightmap_material.hpp"
#include "qirno/materials/lightmap_shader.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/materials/sprite_shader.hpp"
#include "qirno/model/material_default.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/shaders/shader_registry.hpp"

#include <map>

namespace {

using namespace qirno::detail;
using qirno_test::MaterialsTest;

// hash -> program index of every variant a shader holds
std::map<int, std::int64_t> variants(const QIRNO_Shader& shader) {
    std::map<int, std::int64_t> out;
    // Every hash below 256 is probed, so a variant added by mistake shows up in the comparison as
    // well as a missing one. The largest hash expected here is 167.
    for (int hash = 0; hash < 256; ++hash)
        if (!shader.get_variant(hash).is_none())
            out[hash] = shader.get_variant(hash).id;
    return out;
}

TEST_F(MaterialsTest, EveryRegisteredShaderNameResolvesToItsClassAndPrograms) {
    using Programs = std::map<int, std::int64_t>;
    // Each pair is a vertex format's hash and the program index for it. The depth shader has a
    // fourth variant, for the lightmap format's hash 47, which lets the lightmap depth name share
    // its object.
    const Programs lit{{39, 27}, {103, 1}, {167, 11}};
    const Programs depth{{39, 20}, {103, 23}, {167, 32}, {47, 5}};
    const Programs lightmap{{47, 21}};
    const Programs sprite{{21, 2}};
    struct Case {
        const char* name;
        const char* className;
        const Programs* programs;
        // An object keeps one name, that of its last registration. The three default names share
        // one shader, so looking it up by the first still reports QIRNO_SHADER_DEFAULT_BATCHED;
        // changing the order of registration changes this column.
        const char* lastName;
    };
    const Case cases[] = {
        {"QIRNO_SHADER_DEFAULT", "QIRNO_DefaultShader", &lit, "QIRNO_SHADER_DEFAULT_BATCHED"},
        {"QIRNO_SHADER_DEFAULT_ANIMATED", "QIRNO_DefaultShader", &lit, "QIRNO_SHADER_DEFAULT_BATCHED"},
        {"QIRNO_SHADER_DEFAULT_BATCHED", "QIRNO_DefaultShader", &lit, "QIRNO_SHADER_DEFAULT_BATCHED"},
        {"QIRNO_SHADER_DEFAULT_DEPTH", "QIRNO_BaseShader", &depth, "QIRNO_SHADER_LIGHTMAP_DEPTH"},
        {"QIRNO_SHADER_DEPTH", "QIRNO_BaseShader", &depth, "QIRNO_SHADER_LIGHTMAP_DEPTH"},
        {"QIRNO_SHADER_DEPTH_ANIMATED", "QIRNO_BaseShader", &depth, "QIRNO_SHADER_LIGHTMAP_DEPTH"},
        {"QIRNO_SHADER_DEPTH_BATCHED", "QIRNO_BaseShader", &depth, "QIRNO_SHADER_LIGHTMAP_DEPTH"},
        {"QIRNO_SHADER_LIGHTMAP_DEPTH", "QIRNO_BaseShader", &depth, "QIRNO_SHADER_LIGHTMAP_DEPTH"},
        {"QIRNO_SHADER_DEFAULT_LIGHTMAP", "QIRNO_DefaultLightmapShader", &lightmap, "QIRNO_SHADER_LIGHTMAP"},
        {"QIRNO_SHADER_LIGHTMAP", "QIRNO_DefaultLightmapShader", &lightmap, "QIRNO_SHADER_LIGHTMAP"},
        {"QIRNO_SHADER_DEFAULT_SPRITE", "QIRNO_DefaultSpriteShader", &sprite, "QIRNO_SHADER_SPRITE"},
        {"QIRNO_SHADER_SPRITE", "QIRNO_DefaultSpriteShader", &sprite, "QIRNO_SHADER_SPRITE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shader = qirno_shader_get(c.name);
        // Has to be an ASSERT: an unknown name would give null, and the lines below dereference
        // it.
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->class_name(), c.className);
        EXPECT_EQ(variants(*shader), *c.programs);
        EXPECT_EQ(shader->get_name(), c.lastName);
    }
    // The registry and the getter must hand out the same instance, not two equal ones, or a change
    // made through one would not be seen through the other.
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_DEFAULT"), qirno_shader_default());
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_DEPTH"), qirno_shader_default_depth());
    EXPECT_EQ(qirno_vformat_default_lightmap()->get_hash(), 47);
    EXPECT_EQ(qirno_vformat_default_sprite()->get_hash(), 21);
}

TEST_F(MaterialsTest, EveryRegisteredMaterialNameResolvesToItsClassAndShader) {
    struct Case {
        const char* name;
        const char* className;
        std::shared_ptr<QIRNO_Shader> forward;
        const char* lastName;
        bool baseTexture;
    };
    // The sky row takes its expected shader from the sky material itself, so it only ties the
    // registered name to the getter's object. The shader's own class and programs are checked in
    // the sky test.
    const Case cases[] = {
        {"QIRNO_MATERIAL_DEFAULT", "QIRNO_DefaultMaterial", qirno_shader_default(), "QIRNO_MATERIAL_DEFAULT_BATCHED",
         true},
        {"QIRNO_MATERIAL_DEFAULT_ANIMATED", "QIRNO_DefaultMaterial", qirno_shader_default(),
         "QIRNO_MATERIAL_DEFAULT_BATCHED", true},
        {"QIRNO_MATERIAL_DEFAULT_BATCHED", "QIRNO_DefaultMaterial", qirno_shader_default(),
         "QIRNO_MATERIAL_DEFAULT_BATCHED", true},
        {"QIRNO_MATERIAL_DEFAULT_LIGHTMAP", "QIRNO_DefaultLightmapMaterial", qirno_shader_default_lightmap(),
         "QIRNO_MATERIAL_LIGHTMAP", false},
        {"QIRNO_MATERIAL_LIGHTMAP", "QIRNO_DefaultLightmapMaterial", qirno_shader_default_lightmap(),
         "QIRNO_MATERIAL_LIGHTMAP", false},
        {"QIRNO_MATERIAL_DEFAULT_SPRITE", "QIRNO_DefaultMaterial", qirno_shader_default_sprite(),
         "QIRNO_MATERIAL_SPRITE", false},
        {"QIRNO_MATERIAL_SPRITE", "QIRNO_DefaultMaterial", qirno_shader_default_sprite(), "QIRNO_MATERIAL_SPRITE",
         false},
        {"QIRNO_MATERIAL_SKY", "QIRNO_BaseMaterial", qirno_material_sky()->get_shader(QIRNO_ERenderPass::Forward),
         "QIRNO_MATERIAL_SKY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto material = qirno_material_get(c.name);
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(qirno_material_exists(c.name));
        EXPECT_EQ(material->class_name(), c.className);
        // A mask with the single bit 1 << 3 set, the same for every row.
        EXPECT_EQ(material->RenderPass, 8);
        EXPECT_EQ(material->get_shader(QIRNO_ERenderPass::Forward), c.forward);
        EXPECT_EQ(material->name(), c.lastName);
        // Only the default, animated and batched rows, which are one material, come with a base
        // texture; for the lightmap, sprite and sky materials BaseOpacity is none.
        EXPECT_EQ(!material->BaseOpacity.is_none(), c.baseTexture);
    }
    EXPECT_EQ(qirno_material_get("QIRNO_MATERIAL_DEFAULT"), qirno_default_material());
    // models take the same default material
    EXPECT_EQ(qirno_material_default(), qirno_default_material());
}

TEST_F(MaterialsTest, TheUnlitObjectsAreBuiltOnRequestAndNeverNamed) {
    const auto unlit = qirno_material_default_unlit();
    // The second call returns the object the first one made, so a material built on request is
    // still shared by all its users.
    EXPECT_EQ(unlit, qirno_material_default_unlit());
    EXPECT_FALSE(unlit->name());
    EXPECT_FALSE(qirno_shader_default_unlit()->get_name());
    EXPECT_EQ(unlit->get_shader(QIRNO_ERenderPass::Forward), qirno_shader_default_unlit());
    // These are the same three format hashes as the lit shader's, each with a different program,
    // so a mesh that can be drawn lit can be drawn unlit too.
    EXPECT_EQ(variants(*qirno_shader_default_unlit()), (std::map<int, std::int64_t>{{39, 9}, {103, 22}, {167, 3}}));
    EXPECT_EQ(unlit->BaseOpacity, qirno_default_material()->BaseOpacity);
}

TEST_F(MaterialsTest, TheSkyDrawsFirstWithoutDepthOrCulling) {
    const auto sky = qirno_material_sky();
    EXPECT_EQ(sky, qirno_material_sky());
    ASSERT_NE(sky->RenderQueue, nullptr);
    EXPECT_EQ(sky->RenderQueue->Name, "Sky");
    // This is -(2^32 - 1). Queues are ordered by rising priority, so the value puts the sky at the
    // front of the list, as the next line checks.
    EXPECT_EQ(sky->RenderQueue->Priority, -4294967295.0);
    EXPECT_EQ(qirno_render_queues_get().front(), sky->RenderQueue);
    EXPECT_EQ(sky->Culling, 0);
    EXPECT_EQ(sky->Mipmapping, 0);
    EXPECT_FALSE(sky->ZWrite);
    EXPECT_FALSE(sky->ZTest);
    EXPECT_TRUE(sky->Filtering);
    const auto shader = sky->get_shader(QIRNO_ERenderPass::Forward);
    EXPECT_EQ(shader->class_name(), "QIRNO_BaseShader");
    // A single variant: the sky shader accepts meshes of the format with hash 39 and no other.
    EXPECT_EQ(variants(*shader), (std::map<int, std::int64_t>{{39, 17}}));
    EXPECT_EQ(shader->get_name(), std::optional<std::string>("QIRNO_SHADER_SKY"));
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_SKY"), shader);
    // a clone shares the queue and the shader
    const auto clone = sky->clone();
    EXPECT_EQ(clone->RenderQueue, sky->RenderQueue);
    EXPECT_EQ(clone->get_shader(QIRNO_ERenderPass::Forward), shader);
}

TEST_F(MaterialsTest, TheRegistryRecordsTheLastName) {
    const auto a = std::make_shared<QIRNO_Material>();
    const auto b = std::make_shared<QIRNO_Material>();
    qirno_material_register("A_NAME", a);
    // The second registration takes the name over in the registry, but a is not told: its own
    // name() still says A_NAME although the lookup now gives b. An object's name is therefore no
    // proof that the registry leads back to it.
    qirno_material_register("A_NAME", b);
    EXPECT_EQ(qirno_material_get("A_NAME"), b);
    EXPECT_EQ(a->name(), "A_NAME");
    EXPECT_EQ(b->name(), "A_NAME");
    // A further name adds an entry and removes none, so b is found under both, while its name()
    // moves on to the newer one.
    qirno_material_register("SECOND", b);
    EXPECT_EQ(qirno_material_get("A_NAME"), b);
    EXPECT_EQ(b->name(), "SECOND");
    // Names are compared with case, and an unknown one gives null rather than an exception, so
    // callers must check the result.
    EXPECT_FALSE(qirno_material_exists("a_name"));
    EXPECT_EQ(qirno_material_get("NEVER"), nullptr);
    // the getter keeps its object when the name is taken over
    qirno_material_register("QIRNO_MATERIAL_DEFAULT", a);
    // The getter does not go through the registry, so code that uses it is unaffected by a
    // replacement registered under the default name.
    EXPECT_NE(qirno_default_material(), a);
}

TEST_F(MaterialsTest, TheLightmapStartsAsSpriteAssetEight) {
    const gm::Texture start = qirno_lightmap_get();
    EXPECT_FALSE(start.is_none());
    // The starting lightmap is the very texture that the default material uses as Emissive.
    EXPECT_EQ(start, *qirno_default_material()->Emissive);
    // The handle is only stored and compared here; nothing is drawn with it.
    qirno_lightmap_set(gm::Texture(99));
    EXPECT_EQ(qirno_lightmap_get(), gm::Texture(99));
}

} // namespace
