// A scene of a few models (several meshes, nodes on more than one level,
// several materials, two queues) drawn at once and recorded then replayed
// gives the same pixels; in the Id pass each model's pixels hold its id.
#include "scene_fixture.hpp"

#include "qirno/render/render_state.hpp"

#include <map>

namespace qirno_test {
namespace {

struct SceneModel {
    std::shared_ptr<QIRNO_Model> model;
    // A double holds every 32-bit id exactly; single precision would round 4294967294 to
    // 4294967296.
    double id;
};

// Two models share the red material, and blue alone records into the second queue, so model B is
// split over both queues. No two visible quads overlap, so the order in which the queues are
// replayed cannot change the picture.
class SceneReplay : public RenderGpuTest {
protected:
    void SetUp() override {
        RenderGpuTest::SetUp();
        back = qirno_render_queue_create("Back", -1);
        red = make_material(gm::make_colour_rgb(255, 0, 0));
        green = make_material(gm::make_colour_rgb(0, 255, 0));
        blue = make_material(gm::make_colour_rgb(0, 0, 255), back);
        // model A: root with one mesh, a moved child with two meshes of two
        // materials, and below it a grandchild; a hidden child draws nothing
        auto a = std::make_shared<QIRNO_Model>();
        add_mesh(*a, -0.9, -0.9, 0.3, 0.3, 0);
        add_mesh(*a, -0.9, -0.5, 0.3, 0.3, 1);
        add_mesh(*a, -0.5, -0.5, 0.3, 0.3, 0);
        add_mesh(*a, -0.1, -0.1, 0.3, 0.3, 1);
        // Mesh material numbers index this list: in model A 0 is red and 1 is green, while in
        // model B 0 is blue and 1 is red.
        a->Materials = {red, green};
        a->RootNode = make_node(a, 0, {0}, QIRNO_Vec3(0, 0, 0));
        auto child = make_node(a, 1, {1, 2}, QIRNO_Vec3(0.1, 0.2, 0));
        auto grandchild = make_node(a, 2, {3}, QIRNO_Vec3(0.5, 0.0, 0));
        auto hidden = make_node(a, 3, {3}, QIRNO_Vec3(-0.4, 0.6, 0));
        hidden->Visible = false;
        child->add_child(grandchild);
        a->RootNode->add_child(child);
        a->RootNode->add_child(hidden);
        for (auto* n : {a->RootNode.get(), child.get(), grandchild.get(), hidden.get()}) n->set_renderable();
        // model B: a blue mesh in the back queue and a red one in the default
        auto b = std::make_shared<QIRNO_Model>();
        add_mesh(*b, 0.2, 0.5, 0.3, 0.3, 0);
        add_mesh(*b, 0.6, 0.5, 0.3, 0.3, 1);
        b->Materials = {blue, red};
        b->RootNode = make_node(b, 0, {0, 1}, QIRNO_Vec3(0, 0, 0));
        b->RootNode->set_renderable();
        scene = {{a, 7}, {b, 4294967294.0}};
    }
    void TearDown() override {
        // The models go first, while the library that holds their vertex buffers is still up.
        for (auto& m : scene) m.model->destroy();
        RenderGpuTest::TearDown();
    }

    static void add_mesh(QIRNO_Model& model, double x, double y, double w, double h, std::int64_t material) {
        auto mesh = std::make_shared<QIRNO_Mesh>(qirno::detail::qirno_vformat_default());
        mesh->VertexBuffer = make_quad(x, y, w, h);
        mesh->MaterialIndex = material;
        model.Meshes.push_back(mesh);
    }
    static std::shared_ptr<QIRNO_Node> make_node(const std::shared_ptr<QIRNO_Model>& model, double index,
                                                 std::vector<std::int64_t> meshes, const QIRNO_Vec3& offset) {
        auto node = std::make_shared<QIRNO_Node>(model);
        node->Index = index;
        node->Meshes = std::move(meshes);
        node->Transform.FromTranslationRotation(offset, QIRNO_Quaternion());
        return node;
    }

    void replay_all() {
        // Submitting a queue does not empty it, so a second call draws the same records again
        // unless the queues are cleared in between.
        for (const auto& queue : qirno_render_queues_get()) queue->submit();
    }

    std::shared_ptr<QIRNO_RenderQueue> back;
    std::shared_ptr<QIRNO_Material> red, green, blue;
    std::vector<SceneModel> scene;
};

TEST_F(SceneReplay, ReplayingTheQueuesGivesThePixelsOfDrawingAtOnce) {
    const std::vector<double> world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.05, 0.0, 0, 1};
    const auto immediate = draw_to_pixels(
        [&] {
            for (const auto& m : scene) {
                qirno_set_instance_id(m.id);
                // Set again for every model, so that each starts from the same world matrix in
                // both pictures.
                gm::matrix_set(gm::matrix_world, world);
                m.model->submit();
            }
        },
        "scene_immediate");
    const auto replayed = draw_to_pixels(
        [&] {
            for (const auto& m : scene) {
                qirno_set_instance_id(m.id);
                gm::matrix_set(gm::matrix_world, world);
                m.model->render();
            }
            // the walk leaves the engine's matrices alone: the records carry them
            gm::detail::reset_current_matrices();
            replay_all();
        },
        "scene_replayed");
    std::map<std::array<int, 4>, int> colours;
    for (int y = 0; y < surface_size; ++y)
        for (int x = 0; x < surface_size; ++x) ++colours[pixel(immediate, x, y)];
    // Exactly four colours are possible because the materials paint flat and do not blend; a
    // shaded or mixed pixel would add a fifth.
    EXPECT_EQ(colours.size(), 4u) << "red, green, blue and the background";
    EXPECT_EQ(colours[(std::array<int, 4>{0, 0, 0, 0})] < surface_size * surface_size, true);
    EXPECT_EQ(immediate, replayed);
    // where the hidden node's quad would be
    EXPECT_EQ(pixel(immediate, 22, 52)[3], 0);
    EXPECT_EQ(pixel(immediate, 22, 11)[3], 0) << "nor mirrored";
}

TEST_F(SceneReplay, TheIdPassWritesEachInstancesIdExactly) {
    // The values sit where precision or sign would fail: 0x80000001 needs its highest and lowest
    // bits together, and the last two fill all four bytes, alpha included.
    const double ids[] = {1, 0x80000001, 4294967294.0, 4294967295.0};
    for (const double id : ids) {
        SCOPED_TRACE(id);
        scene[1].id = id;
        // Records survive a replay, so the previous round's id would otherwise be drawn again
        // beside the new one.
        for (const auto& queue : qirno_render_queues_get()) queue->clear();
        const auto pixels = draw_to_pixels(
            [&] {
                for (const auto& m : scene) {
                    qirno_set_instance_id(m.id);
                    m.model->render();
                }
                // The current id is changed before the replay, so the ids in the pixels can come
                // from nowhere but the records.
                qirno_set_instance_id(0);
                // The pass is switched after recording, since the same records serve any pass. It
                // is global state and goes back to Forward for whatever draws next.
                qirno_render_pass_set(QIRNO_ERenderPass::Id);
                replay_all();
                qirno_render_pass_set(QIRNO_ERenderPass::Forward);
            },
            "scene_id");
        std::map<std::uint32_t, int> seen;
        for (int y = 0; y < surface_size; ++y)
            for (int x = 0; x < surface_size; ++x) ++seen[pixel_id(pixels, x, y)];
        // Model A's 7, model B's id and the cleared background, which reads as 0. A wrongly
        // rounded id would appear as a value not looked for below.
        EXPECT_EQ(seen.size(), 3u);
        EXPECT_GT(seen[7], 0);
        EXPECT_GT(seen[static_cast<std::uint32_t>(id)], 0);
        EXPECT_GT(seen[0], 0) << "the background";
    }
}

TEST_F(SceneReplay, TheInstanceFilterDrawsOnlyTheListedIds) {
    for (const auto& m : scene) {
        qirno_set_instance_id(m.id);
        m.model->render();
    }
    const std::vector<double> filter = {7};
    const auto pixels = draw_to_pixels([&] {
        qirno_render_pass_set(QIRNO_ERenderPass::Id);
        // Model B's draws are dropped from both queues, so the back queue, which holds nothing
        // else, draws nothing.
        for (const auto& queue : qirno_render_queues_get()) queue->submit(&filter);
        qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    });
    std::map<std::uint32_t, int> seen;
    for (int y = 0; y < surface_size; ++y)
        for (int x = 0; x < surface_size; ++x) ++seen[pixel_id(pixels, x, y)];
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[7], 0);
}

TEST_F(SceneReplay, AThrowInsideAWalkLeavesTheStackAndTheWorldMatrixAsTheyWere) {
    const std::vector<double> world = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0.25, 0.5, 0, 1};
    gm::matrix_set(gm::matrix_world, world);
    // Read back from the engine, so the exact comparison after the throw is with the matrix as the
    // engine holds it.
    const auto before = gm::matrix_get(gm::matrix_world);
    // Green is first met at the child's mesh 1, after the root has been drawn. The throw thus
    // comes in the middle of the walk, with the child's second mesh and the grandchild still to
    // come.
    green->OnApply = [](QIRNO_Material&) { throw QIRNO_Exception("from the callback"); };
    EXPECT_THROW(scene[0].model->submit(), QIRNO_Exception);
    EXPECT_EQ(gm::matrix_get(gm::matrix_world), before);
    EXPECT_TRUE(qirno::detail::render_state().qirnoRenderStack.empty());
    green->OnApply = nullptr;
    qirno_material_reset();
    // the next walk draws only its own model: B's two meshes, one queue each
    scene[1].model->render();
    // Nine values are one record: the command, the count and seven arguments. A node of model A
    // left on the stack would have added more to the default queue.
    EXPECT_EQ(back->commands().size(), 9u);
    EXPECT_EQ(qirno_render_queue_get_default()->commands().size(), 9u);
}

} // namespace
} // namespace qirno_test
