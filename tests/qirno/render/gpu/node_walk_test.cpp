// The queued walk of a node tree: which command each mesh records, in which
// order, and with which matrix.
#include "scene_fixture.hpp"

#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/render_state.hpp"

namespace qirno_test {
namespace {

using V = QIRNO_RenderValue;
using C = QIRNO_ERenderCommand;

// Five nodes beside the root exercise the walk: three that draw, one hidden and one without
// meshes. Offsets differ per node, so a recorded matrix also tells which node it came from.
class NodeWalk : public RenderGpuTest {
protected:
    void SetUp() override {
        RenderGpuTest::SetUp();
        model = std::make_shared<QIRNO_Model>();
        // mesh k is drawn with material k, so that a record names its mesh
        for (int k = 0; k < 5; ++k) {
            // Mesh 2 alone has the skinned format, and node 3 holds it next to the unskinned mesh
            // 3. One node thus shows both matrix rules: the skinned mesh is recorded with the
            // plain world matrix, the other with the node's move applied.
            auto mesh = std::make_shared<QIRNO_Mesh>(k == 2 ? qirno::detail::qirno_vformat_default_animated()
                                                            : qirno::detail::qirno_vformat_default());
            mesh->MaterialIndex = k;
            model->Meshes.push_back(mesh);
            model->Materials.push_back(make_material(gm::c_white));
        }
        model->RootNode = node(0, {0}, QIRNO_Vec3(0.5, 0, 0));
        auto a = node(1, {1}, QIRNO_Vec3(0, 0.25, 0));
        auto b = node(3, {2, 3}, QIRNO_Vec3(0, 0, 2)); // skinned, then unskinned
        auto c = node(2, {4}, QIRNO_Vec3(1, 0, 0));
        auto hidden = node(4, {0}, QIRNO_Vec3());
        hidden->Visible = false;
        auto bare = node(5, {}, QIRNO_Vec3()); // no meshes: never renderable
        for (const auto& child : {a, b, c, hidden, bare}) model->RootNode->add_child(child);
        // The hidden node is marked renderable as well, so Visible is what keeps it out. It refers
        // to mesh 0 again, so drawing it by mistake would show as a second record of mesh 0.
        for (const auto& n : {a, b, c, hidden}) n->set_renderable();
    }
    void TearDown() override {
        // Emptied before the base TearDown, while the library that the recorded buffers and
        // materials belong to is still running.
        for (const auto& queue : qirno_render_queues_get()) queue->clear();
        RenderGpuTest::TearDown();
    }

    std::shared_ptr<QIRNO_Node> node(double index, std::vector<std::int64_t> meshes, const QIRNO_Vec3& offset) {
        auto n = std::make_shared<QIRNO_Node>(model);
        n->Index = index;
        n->Meshes = std::move(meshes);
        n->Transform.FromTranslationRotation(offset, QIRNO_Quaternion());
        return n;
    }

    struct Draw {
        std::int64_t command;
        std::int64_t mesh;
        std::vector<double> matrix;
    };
    // The draws recorded in the default queue, in order.
    std::vector<Draw> draws() const {
        std::vector<Draw> out;
        const auto& list = qirno_render_queue_get_default()->commands();
        // A record is a command, its argument count, then that many arguments, so the next one
        // starts 2 + count further on. With seven arguments a record at 0 is followed by one at 9.
        // The test on at + 1 keeps the count readable and ends the loop at once on an empty queue.
        for (std::size_t at = 0; at + 1 < list.size(); at += 2 + static_cast<std::size_t>(list[at + 1].as_real())) {
            const auto& material = list[at + 4].as_material();
            // Stays -1 when the recorded material is not one of the model's, which matches no
            // expected mesh.
            std::int64_t mesh = -1;
            for (std::size_t k = 0; k < model->Materials.size(); ++k)
                if (model->Materials[k] == material)
                    mesh = static_cast<std::int64_t>(k);
            out.push_back({list[at].as_int64(), mesh, *list[at + 5].as_array()});
        }
        return out;
    }

    std::shared_ptr<QIRNO_Model> model;
};

TEST_F(NodeWalk, MeshesBeforeChildrenSiblingsFromTheLastAndTheCommandByTheArguments) {
    // A pure translation, kept in elements 12 to 14. A node's own move therefore just adds to it:
    // the root's (0.5, 0, 0) gives 10.5, 20, 30. Node 2 is expected at x = 11 and not 11.5,
    // because the walk does not add the parent's offset to the child's.
    const std::vector<double> world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    // node 3's transform read from elements 24 to 31 of the array: a move by (0, 0, 5)
    const auto transform = std::make_shared<std::vector<double>>(6 * 8, 0.0);
    // Eight reals per node index, with the fourth set to 1, make every slot the identity. A node
    // whose slot is untouched must then come out at exactly the world matrix, which shows that the
    // array replaces the node's own transform.
    for (int n = 0; n < 6; ++n) (*transform)[n * 8 + 3] = 1.0;
    QIRNO_DualQuaternion moved;
    moved.FromTranslationRotation(QIRNO_Vec3(0, 0, 5), QIRNO_Quaternion());
    const auto m = moved.ToArray();
    std::copy(m.begin(), m.end(), transform->begin() + 24);
    const auto data = std::make_shared<std::vector<double>>(12, 1.0);

    const auto offset = [&](double x, double y, double z) {
        return std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10 + x, 20 + y, 30 + z, 1};
    };
    struct Case {
        const char* label;
        const V* transform;
        const V* batch;
        std::int64_t command;
        std::vector<Draw> expected; // matrices compared where given
    };
    const V transformValue(transform), batchValue(data);
    const Case cases[] = {
        {"plain draws, each node's own transform",
         nullptr,
         nullptr,
         C::DrawMesh,
         {{C::DrawMesh, 0, offset(0.5, 0, 0)},
          {C::DrawMesh, 4, offset(1, 0, 0)},
          {C::DrawMesh, 2, world},
          {C::DrawMesh, 3, offset(0, 0, 2)},
          {C::DrawMesh, 1, offset(0, 0.25, 0)}}},
        {"a transform array records every mesh as animated, node 3 moved by its slot",
         &transformValue,
         nullptr,
         C::DrawMeshAnimated,
         {{C::DrawMeshAnimated, 0, world},
          {C::DrawMeshAnimated, 4, world},
          {C::DrawMeshAnimated, 2, world},
          {C::DrawMeshAnimated, 3, offset(0, 0, 5)},
          {C::DrawMeshAnimated, 1, world}}},
        {"batch data records every mesh as batched, skinned ones too",
         &transformValue,
         &batchValue,
         C::DrawMeshBatched,
         {{C::DrawMeshBatched, 0, world},
          {C::DrawMeshBatched, 4, world},
          {C::DrawMeshBatched, 2, world},
          {C::DrawMeshBatched, 3, offset(0, 0, 5)},
          {C::DrawMeshBatched, 1, world}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Rendering appends to the queue, so without this the second case would find ten draws
        // where it expects five.
        qirno_render_queue_get_default()->clear();
        model->render(nullptr, c.transform, c.batch, &world);
        const auto got = draws();
        // Stops here on a different count, since the loop below indexes the expected list by the
        // recorded one.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].command, c.expected[i].command);
            EXPECT_EQ(got[i].mesh, c.expected[i].mesh);
            ASSERT_EQ(got[i].matrix.size(), 16u);
            for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[i].matrix[k], c.expected[i].matrix[k], 1e-5) << k;
        }
    }
    EXPECT_TRUE(qirno::detail::render_state().qirnoRenderStack.empty());
}

TEST_F(NodeWalk, ARootThatIsNotRenderableRecordsNothing) {
    // The children stay renderable, so an empty queue shows that the walk ends at the root and
    // does not look below it.
    model->RootNode->IsRenderable = false;
    model->render();
    EXPECT_TRUE(qirno_render_queue_get_default()->is_empty());
    EXPECT_TRUE(model->implements(QIRNO_IRenderable::Interface));
}

TEST_F(NodeWalk, AWorldMatrixThatIsNotSixteenElementsIsRefusedBeforeAnyRecord) {
    // Size 0 counts as a wrong matrix and not as an absent one; absence is a null pointer. The
    // queue is not cleared between sizes, so a record left by one of them would fail the later
    // checks too.
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(17)}) {
        SCOPED_TRACE(size);
        const std::vector<double> matrix(size, 1.0);
        EXPECT_THROW(model->render(nullptr, nullptr, nullptr, &matrix), QIRNO_Exception);
        EXPECT_TRUE(qirno_render_queue_get_default()->is_empty());
    }
    const std::vector<double> identity = gm::matrix_build_identity();
    model->render(nullptr, nullptr, nullptr, &identity);
    // The same call with sixteen elements records all five draws, so the length was what was
    // refused.
    EXPECT_EQ(draws().size(), 5u);
}

} // namespace
} // namespace qirno_test
