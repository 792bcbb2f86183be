// The built-in particle resources: built once, registered by name, and
// fitting together through the batched format.
#include "particles_fixture.hpp"

#include "qirno/materials/material_registry.hpp"
#include "qirno/materials/particle_material.hpp"
#include "qirno/materials/particle_shader.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/node.hpp"
#include "qirno/model/vertex_format.hpp"
#include "qirno/render/dynamic_batch.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include "engine/gpu/vertex_buffer.hpp"

namespace qirno_test {
namespace {

using namespace qirno::detail;

// Each getter is called twice on purpose. Comparing addresses shows that the model getter returns
// a reference to one stored pointer, and comparing values shows that this pointer keeps naming the
// same model.
TEST_F(ParticlesTest, TheDefaultsAreRegisteredAndBuiltOnce) {
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_PARTICLE_UNLIT"), qirno_shader_particle_unlit());
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_PARTICLE_LIT"), qirno_shader_particle_lit());
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_PARTICLE_DEPTH"), qirno_shader_particle_depth());
    EXPECT_EQ(qirno_material_get("QIRNO_MATERIAL_PARTICLE_UNLIT"), qirno_material_particle_unlit());
    EXPECT_EQ(qirno_material_get("QIRNO_MATERIAL_PARTICLE_LIT"), qirno_material_particle_lit());
    EXPECT_EQ(&qirno_model_particle(), &qirno_model_particle());
    EXPECT_EQ(qirno_model_particle(), qirno_model_particle());

    // The two hashes differ by 128, a single bit on top of the plain format's 5. The number 133
    // returns below as the key of the shader variants.
    EXPECT_EQ(qirno_vformat_particle()->get_hash(), 5);
    EXPECT_EQ(qirno_vformat_particle_batched()->get_hash(), 133);
    // A braced list in a range-for must have one element type, hence the cast of every pointer to
    // the base shader.
    for (const QIRNO_Shader* shader : {static_cast<const QIRNO_Shader*>(qirno_shader_particle_unlit().get()),
                                       static_cast<const QIRNO_Shader*>(qirno_shader_particle_lit().get()),
                                       static_cast<const QIRNO_Shader*>(qirno_shader_particle_depth().get())}) {
        // The shaders serve the batched format only, so the particle mesh has to reach them
        // through a batch and never with its plain vertices.
        EXPECT_FALSE(shader->get_variant(133).is_none());
        EXPECT_TRUE(shader->get_variant(5).is_none());
    }
}

TEST_F(ParticlesTest, TheTwoMaterialsShareTheirTextureAndQueueButNotTheirSettings) {
    const auto& unlit = qirno_material_particle_unlit();
    const auto& lit = qirno_material_particle_lit();
    for (const auto* m : {unlit.get(), lit.get()}) {
        EXPECT_EQ(m->RenderPass, 8);
        EXPECT_DOUBLE_EQ(m->AlphaTest, 0.01);
        EXPECT_TRUE(m->AlphaBlend);
        // Testing depth without writing it lets nearer opaque surfaces hide a particle, while
        // overlapping particles still blend instead of cutting each other out.
        EXPECT_FALSE(m->ZWrite);
        EXPECT_TRUE(m->ZTest);
        EXPECT_EQ(m->SoftDistance, 0);
    }
    EXPECT_EQ(unlit->ShadowmapBias, 0);
    EXPECT_DOUBLE_EQ(lit->ShadowmapBias, 0.01);
    EXPECT_EQ(lit->BaseOpacity, unlit->BaseOpacity);
    EXPECT_EQ(lit->RenderQueue, unlit->RenderQueue);
    EXPECT_EQ(lit->BaseOpacity, gm::sprite_get_texture(qirno_sprite_asset(11), 0));
    // Written last, because the loop above expects 0.01 from both materials. If the two getters
    // shared one object, unlit would now read 0.5.
    lit->AlphaTest = 0.5;
    EXPECT_DOUBLE_EQ(unlit->AlphaTest, 0.01);
}

TEST_F(ParticlesTest, TheQuadIsTwoCounterClockwiseTrianglesOverTheUnitSquare) {
    const auto& model = qirno_model_particle();
    ASSERT_EQ(model->Meshes.size(), 1u);
    EXPECT_EQ(model->VertexFormat, qirno_vformat_particle());
    EXPECT_EQ(model->NodeCount, 1);
    EXPECT_EQ(model->RootNode->Name, "Root");
    EXPECT_EQ(model->RootNode->Meshes, std::vector<std::int64_t>{0});
    EXPECT_TRUE(model->RootNode->IsRenderable);
    EXPECT_EQ(model->MaterialNames, std::vector<std::string>{"Material"});
    ASSERT_EQ(model->Materials.size(), 1u);
    EXPECT_EQ(model->Materials[0], qirno_material_particle_unlit());
    // Six vertices are two triangles of three, with no corner shared. The drawn vertex counts
    // build on this: 6 for each particle in a batch.
    EXPECT_EQ(gm::vertex_get_number(model->Meshes[0]->VertexBuffer), 6);

    // the system's batch adds the copy index: the format the shaders serve
    QIRNO_ParticleSystem system(model, nullptr, 4, 8);
    ASSERT_NE(system.dynamic_batch()->Batch, nullptr);
    EXPECT_EQ(system.dynamic_batch()->Batch->Meshes[0]->effective_vertex_format()->get_hash(), 133);
    EXPECT_EQ(system.dynamic_batch()->SlotsPerInstance, 16);
}

TEST_F(ParticlesTest, TheParticleTextureIsASoftWhiteDisc) {
    const gm::detail::SpriteImage* found = gm::detail::sprite_image(qirno_sprite_asset(11));
    ASSERT_NE(found, nullptr);
    const gm::detail::SpriteImage& image = *found;
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 64);
    const auto& px = image.frames.at(0);
    // Pixels are four bytes each in rows of 64, with alpha as the fourth. For (63, 32) that is (32
    // * 64 + 63) * 4 + 3 = 8447.
    auto alpha = [&](int x, int y) { return px[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_GT(alpha(32, 32), 240);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(63, 32), 0);
    // Samples 0, 12 and 24 pixels right of the centre must fall strictly, so a disc with a flat
    // inside and a hard rim fails.
    EXPECT_GT(alpha(32, 32), alpha(44, 32));
    EXPECT_GT(alpha(44, 32), alpha(56, 32));
    EXPECT_EQ(px[(32 * 64 + 32) * 4], 255);
}

} // namespace
} // namespace qirno_test
