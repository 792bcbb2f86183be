// The terrain's shaders and materials, what render() records per layer, and
// what its replay and submit() hand the device, on the recording device.
#include "terrain_fixture.hpp"

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/materials/material_registry.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_pass.hpp"
#include "qirno/render/render_queue.hpp"
#include "qirno/shaders/default_shader.hpp"
#include "qirno/shaders/shader_registry.hpp"
#include "qirno/terrain/terrain_materials.hpp"

#include "engine/core/matrix.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/vertex_buffer.hpp"

#include <variant>

namespace qirno_test {
namespace {

using namespace qirno::detail;
using Draw = TerrainTest;

TEST_F(Draw, ShadersAndMaterialsAreRegisteredEachUnderItsOwnName) {
    const auto& format = *qirno_vformat_default();
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_TERRAIN"), qirno_shader_terrain());
    EXPECT_EQ(qirno_shader_terrain()->get_variant(format), gm::Shader(13));
    // the unlit name gives the unlit shader, and the lit one keeps its name
    EXPECT_EQ(qirno_shader_get("QIRNO_SHADER_TERRAIN_UNLIT"), qirno_shader_terrain_unlit());
    EXPECT_EQ(qirno_shader_terrain_unlit()->get_variant(format), gm::Shader(26));
    EXPECT_EQ(qirno_shader_terrain()->get_name(), std::optional<std::string>("QIRNO_SHADER_TERRAIN"));
    EXPECT_EQ(qirno_shader_terrain_unlit()->get_name(), std::optional<std::string>("QIRNO_SHADER_TERRAIN_UNLIT"));

    const auto& lit = qirno_material_terrain();
    const auto& unlit = qirno_material_terrain_unlit();
    EXPECT_EQ(qirno_material_get("QIRNO_MATERIAL_TERRAIN"), lit);
    EXPECT_EQ(qirno_material_get("QIRNO_MATERIAL_TERRAIN_UNLIT"), unlit);
    EXPECT_EQ(lit->name(), std::optional<std::string>("QIRNO_MATERIAL_TERRAIN"));
    EXPECT_EQ(unlit->name(), std::optional<std::string>("QIRNO_MATERIAL_TERRAIN_UNLIT"));
    // The two materials agree on everything in this loop and differ in the Forward shader checked
    // after it, so switching between them leaves blending, passes and the depth program unchanged.
    for (const auto* m : {lit.get(), unlit.get()}) {
        EXPECT_EQ(m->Shaders[QIRNO_ERenderPass::Shadows], qirno_shader_default_depth());
        EXPECT_EQ(m->AlphaTest, 0.01);
        EXPECT_TRUE(m->AlphaBlend);
        EXPECT_TRUE(m->Repeat);
        EXPECT_EQ(m->Mipmapping, 1);
        EXPECT_EQ(m->RenderPass, (1 << QIRNO_ERenderPass::Shadows) | (1 << QIRNO_ERenderPass::Forward));
    }
    EXPECT_EQ(lit->Shaders[QIRNO_ERenderPass::Forward], qirno_shader_terrain());
    EXPECT_EQ(unlit->Shaders[QIRNO_ERenderPass::Forward], qirno_shader_terrain_unlit());
    EXPECT_EQ(&qirno_material_terrain(), &lit);
    EXPECT_EQ(qirno_shader_terrain(), qirno_shader_terrain());
}

TEST_F(Draw, TheBuiltinTerrainMaterialIsTheOneItsNameGives) {
    const auto& material = qirno_builtin_material_terrain();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(qirno_material_get("QIRNO_MATERIAL_TERRAIN"), material);
}

TEST_F(Draw, AllTerrainsShareOneQueueAfterTheSkys) {
    // Two terrains are made before the queues are counted, so a queue registered per terrain would
    // raise the count of that name to 2.
    QIRNO_Terrain a, b;
    const auto queue = QIRNO_Terrain::RenderQueue();
    EXPECT_EQ(queue->Name, "Terrain");
    EXPECT_EQ(static_cast<std::int64_t>(queue->Priority), -4294967294LL);
    std::size_t named = 0;
    for (const auto& q : qirno_render_queues_get()) named += q->Name == "Terrain";
    EXPECT_EQ(named, 1u);
    const auto& queues = qirno_render_queues_get();
    const auto at = std::find(queues.begin(), queues.end(), queue);
    ASSERT_NE(at, queues.end());
    ASSERT_NE(at, queues.begin());
    EXPECT_EQ((*(at - 1))->Name, "Sky");
}

// The values of one record of the queue: number, count, arguments.
struct Record {
    std::int64_t command;
    std::vector<QIRNO_RenderValue> arguments;
};

// Splits the queue's flat value list by walking it: the slot at the cursor is the command, the
// next one the argument count. A command with two arguments fills four slots, so the cursor moves
// by 2 + 2. The walk relies on the stored counts, and an empty queue gives an empty list.
std::vector<Record> records(const QIRNO_RenderQueue& queue) {
    std::vector<Record> out;
    const auto& c = queue.commands();
    for (std::size_t at = 0; at < c.size();) {
        Record r;
        r.command = static_cast<std::int64_t>(c[at].as_real());
        const auto count = static_cast<std::size_t>(c[at + 1].as_real());
        r.arguments.assign(c.begin() + static_cast<std::ptrdiff_t>(at + 2),
                           c.begin() + static_cast<std::ptrdiff_t>(at + 2 + count));
        out.push_back(std::move(r));
        at += 2 + count;
    }
    return out;
}

// Gives the drawing tests one placed and scaled terrain with a mesh but no layer, and two
// materials told apart by texture: 11 for the base, 22 for the overlay. A test assigns the layers
// it needs.
class Drawn : public Draw {
protected:
    void SetUp() override {
        Draw::SetUp();
        terrain = std::make_unique<QIRNO_Terrain>();
        set_heights(*terrain, 3, 3, [](int i, int j) { return i + j; });
        // The mesh is built from the heights, so it has to follow set_heights. Position and Scale
        // can come later because they are recorded as a world matrix.
        terrain->build_mesh();
        terrain->Position = QIRNO_Vec3(1, 2, 3);
        terrain->Scale = QIRNO_Vec3(4, 5, 6);
        terrain->TextureRepeat = QIRNO_Vec2(4, 4);
        terrain->Splatmap = gm::Texture(77);
        base = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(qirno_material_terrain()->clone());
        overlay = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(qirno_material_terrain()->clone());
        base->BaseOpacity = gm::Texture(11);
        overlay->BaseOpacity = gm::Texture(22);
        // the material's own scale is replaced by TextureRepeat
        overlay->TextureScale = QIRNO_Vec2(9, 9);
        // The queue is shared by every terrain, so it is emptied here to keep earlier records out
        // of a test's count.
        QIRNO_Terrain::RenderQueue()->clear();
    }
    void TearDown() override {
        // The terrain goes first, while the library and engine that hold its grids and buffer are
        // still up; the base TearDown shuts both down.
        terrain->destroy();
        terrain.reset();
        Draw::TearDown();
    }
    std::unique_ptr<QIRNO_Terrain> terrain;
    std::shared_ptr<QIRNO_DefaultMaterial> base, overlay;
};

// Layer 1 is left empty between the two defined layers, so 26 records also show that a gap adds
// none and ends nothing early.
TEST_F(Drawn, RenderRecordsThirteenCommandsPerDefinedLayer) {
    terrain->Layer[0] = base;
    terrain->Layer[2] = overlay;
    terrain->render();
    const auto r = records(*QIRNO_Terrain::RenderQueue());
    ASSERT_EQ(r.size(), 26u);
    using C = QIRNO_ERenderCommand;
    // The two rows differ in the third command alone: the base sets blending, an overlay sets the
    // colour write flags.
    const std::int64_t order[2][13] = {
        {C::ApplyMaterial, C::BeginConditionalBlock, C::SetGpuBlendEnable, C::SetGpuZWriteEnable, C::SetGpuZFunc,
         C::SetSampler, C::SetUniformInt, C::SetUniformFloat2, C::SetUniformMatrixArray, C::SetWorldMatrix,
         C::SubmitVertexBuffer, C::ResetMaterial, C::EndConditionalBlock},
        {C::ApplyMaterial, C::BeginConditionalBlock, C::SetGpuColorWriteEnable, C::SetGpuZWriteEnable, C::SetGpuZFunc,
         C::SetSampler, C::SetUniformInt, C::SetUniformFloat2, C::SetUniformMatrixArray, C::SetWorldMatrix,
         C::SubmitVertexBuffer, C::ResetMaterial, C::EndConditionalBlock}};
    const std::vector<double> world = gm::matrix_build(1, 2, 3, 0, 0, 0, 4, 5, 6);
    for (int layer = 0; layer < 2; ++layer) {
        SCOPED_TRACE(layer == 0 ? "layer 0" : "layer 2");
        // Points at the first of this layer's 13 records; the loop's index 1 stands for layer 2
        // and starts at record 13.
        const auto* block = &r[static_cast<std::size_t>(layer) * 13];
        for (int k = 0; k < 13; ++k) EXPECT_EQ(block[k].command, order[layer][k]) << "command " << k;
        const auto& material = layer == 0 ? base : overlay;
        // apply: vertex format, material, passes
        EXPECT_EQ(block[0].arguments[1].as_material(), material);
        // The base's -1 has every bit set and so fits whatever pass is current, while the
        // overlay's 8 has a single one, which keeps overlays out of the shadow pass.
        EXPECT_EQ(block[0].arguments[2].as_real(), layer == 0 ? -1.0 : 8.0);
        if (layer == 0) {
            EXPECT_EQ(block[2].arguments[0].as_real(), 0.0);
        } else {
            ASSERT_EQ(block[2].arguments.size(), 4u);
            EXPECT_EQ(block[2].arguments[3].as_real(), 0.0);
            EXPECT_EQ(block[2].arguments[0].as_real(), 1.0);
        }
        // The base writes depth and overlays do not, as they redraw the same mesh at the same
        // depth.
        EXPECT_EQ(block[3].arguments[0].as_real(), layer == 0 ? 1.0 : 0.0);
        EXPECT_EQ(block[4].arguments[0].as_real(), layer == 0 ? 4.0 : 3.0);
        EXPECT_EQ(block[5].arguments[0].as_string(), "qirno_Splatmap");
        EXPECT_EQ(block[5].arguments[1].as_texture(), gm::Texture(77));
        EXPECT_EQ(block[6].arguments[0].as_string(), "qirno_SplatmapIndex");
        // The index is the layer number minus one, because the splatmap has weights for overlays
        // only: layer 2 gives 1, and the base gives -1.
        EXPECT_EQ(block[6].arguments[1].as_real(), layer == 0 ? -1.0 : 1.0);
        EXPECT_EQ(block[7].arguments[0].as_string(), "qirno_TextureScale");
        EXPECT_EQ(block[7].arguments[1].as_real(), 4.0);
        EXPECT_EQ(block[7].arguments[2].as_real(), 4.0);
        EXPECT_EQ(block[8].arguments[0].as_string(), "qirno_NormalMatrix");
        const auto& normal = *block[8].arguments[1].as_array();
        ASSERT_EQ(normal.size(), 16u);
        // Without rotation the normal matrix has the reciprocals of the scale on its diagonal:
        // 1/4, 1/5 and 1/6 for Scale (4, 5, 6). This keeps normals perpendicular to a surface
        // stretched unevenly.
        EXPECT_NEAR(normal[0], 0.25, 1e-15);
        EXPECT_NEAR(normal[5], 0.2, 1e-15);
        EXPECT_NEAR(normal[10], 1.0 / 6.0, 1e-15);
        // The translation slot is 0 although Position.X is 1, as moving a terrain must not bend
        // its normals.
        EXPECT_EQ(normal[12], 0.0);
        EXPECT_EQ(normal[15], 1.0);
        EXPECT_EQ(*block[9].arguments[0].as_array(), world);
        EXPECT_EQ(block[10].arguments[0].as_vertex_buffer(), terrain->VertexBuffer);
        EXPECT_EQ(block[10].arguments[1].as_real(), 4.0);
        EXPECT_EQ(block[10].arguments[2].as_texture(), material->BaseOpacity);
    }
}

TEST_F(Drawn, NoLayerOrNoMeshRecordsNothing) {
    // This terrain has a mesh but no layer, and the bare one below has a layer but no mesh, so
    // each condition is tested alone.
    EXPECT_EQ(&terrain->submit(), terrain.get());
    terrain->render();
    EXPECT_TRUE(QIRNO_Terrain::RenderQueue()->is_empty());
    QIRNO_Terrain bare;
    bare.Layer[0] = base;
    bare.render();
    EXPECT_TRUE(QIRNO_Terrain::RenderQueue()->is_empty());
}

// The draws the device receives of the terrain's buffer in one pass.
std::vector<gm::GpuCall> terrain_submits(const QIRNO_Terrain& terrain) {
    std::vector<gm::GpuCall> out;
    // The draws are picked out by vertex count, so a test should draw nothing else of that size.
    // The 3 x 3 field has 4 quads of 6 vertices, 24 in total.
    const auto count = gm::vertex_get_number(terrain.VertexBuffer);
    for (const gm::GpuCall& call : gm::gpu_recorder_calls())
        if (call.kind == gm::GpuCallKind::Submit && call.vertex_count == count)
            out.push_back(call);
    return out;
}

TEST_F(Drawn, TheReplayDrawsTheBaseInEveryPassAndOverlaysOnlyInForward) {
    terrain->Layer[0] = base;
    terrain->Layer[1] = overlay;
    terrain->Layer[3] = overlay;
    // One render() serves both replays in the loop: submit() leaves the records in the queue, and
    // the pass current at that moment decides which layers are drawn.
    terrain->render();
    const struct {
        const char* label;
        int pass;
        std::vector<std::int64_t> shaders;
        std::vector<std::int64_t> textures;
    } cases[] = {
        {"Shadows: the base once, with the depth program", QIRNO_ERenderPass::Shadows, {20}, {11}},
        {"Forward: the base and both overlays", QIRNO_ERenderPass::Forward, {13, 13, 13}, {11, 22, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gm::gpu_recorder_start();
        qirno_render_pass_set(c.pass);
        QIRNO_Terrain::RenderQueue()->submit();
        qirno_material_reset();
        const auto submits = terrain_submits(*terrain);
        gm::gpu_recorder_stop();
        ASSERT_EQ(submits.size(), c.shaders.size());
        for (std::size_t k = 0; k < submits.size(); ++k) {
            EXPECT_EQ(submits[k].shader, c.shaders[k]);
            EXPECT_EQ(submits[k].texture, c.textures[k]);
            EXPECT_EQ(submits[k].primitive, gm::pr_trianglelist);
        }
    }
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
}

TEST_F(Drawn, SubmitDrawsEveryApplyingLayerAtOnceAndLeavesItsWorldMatrix) {
    terrain->Layer[0] = base;
    terrain->Layer[4] = overlay;
    gm::gpu_recorder_start();
    qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    // Draws at once without a queue, so the pass must be set beforehand; the two draws come out in
    // layer order, 11 then 22.
    terrain->submit();
    const auto submits = terrain_submits(*terrain);
    gm::gpu_recorder_stop();
    ASSERT_EQ(submits.size(), 2u);
    EXPECT_EQ(submits[0].texture, 11);
    EXPECT_EQ(submits[1].texture, 22);
    // The world matrix is global state and submit() does not put the former one back, so code
    // drawing after it must set its own.
    EXPECT_EQ(gm::matrix_get(gm::matrix_world), gm::matrix_build(1, 2, 3, 0, 0, 0, 4, 5, 6));
    qirno_material_reset();
}

} // namespace
} // namespace qirno_test
