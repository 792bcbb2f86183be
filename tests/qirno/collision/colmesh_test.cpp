/*
 * Checks how triangles travel from vertex buffers into a collision mesh. The helpers write known
 * positions into a real vertex buffer, the functions under test read them back and pass them to
 * addTriangle, and the collected triangles are compared with ones built straight from the same
 * positions. Single meshes come first, then whole node trees, then refused input and a collision
 * mesh that throws midway. The fixture runs the library's startup before each test and destroys
 * the kept meshes after it.
 */
#include "qirno/collision/colmesh.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/startup.hpp"

#include "engine/core/buffer.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Triangle = std::array<double, 9>;

// A collision mesh that keeps a copy of every triangle it is given.
struct CollectingColmesh {
    std::vector<Triangle> triangles;
    // This method is all the conversion asks of a collision mesh. No base class is involved, which
    // is why the unrelated Failing type further down works as well.
    void addTriangle(const Triangle& t) { triangles.push_back(t); }
};

std::shared_ptr<QIRNO_VertexFormat> positions_only() { return std::make_shared<QIRNO_VertexFormat>(); }

// Everything but the second texture coordinates: 88 bytes a vertex.
std::shared_ptr<QIRNO_VertexFormat> every_attribute() {
    return std::make_shared<QIRNO_VertexFormat>(true, true, true, true, true, true, true);
}

// A mesh whose vertices hold these positions; every byte after a position is
// filled with junk that a reader of the wrong bytes would pick up.
std::shared_ptr<QIRNO_Mesh> mesh_of(const std::vector<std::array<float, 3>>& positions,
                                    const std::shared_ptr<QIRNO_VertexFormat>& format = positions_only()) {
    const std::int64_t stride = format->get_byte_size();
    // Four bytes of 0x7F read as a float give about 3.4e38, so a reader with the wrong stride or
    // offset gets a value that no test position comes near.
    std::vector<std::uint8_t> bytes(positions.size() * stride, 0x7F);
    // The position sits at the start of each vertex and takes 12 bytes, three floats of 4. Vertex
    // i therefore starts at i * stride whatever attributes follow.
    for (std::size_t i = 0; i < positions.size(); ++i) std::memcpy(&bytes[i * stride], positions[i].data(), 12);
    // This buffer is only a staging area, released when the function returns. The mesh keeps just
    // the vertex buffer made from it.
    const gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(bytes.size()), gm::buffer_fixed, 1));
    if (!bytes.empty())
        std::memcpy(gm::buffer_get_address(buffer.get()), bytes.data(), bytes.size());
    auto mesh = std::make_shared<QIRNO_Mesh>(format);
    // With no vertices there is nothing to convert, so the mesh gets a newly created, empty vertex
    // buffer. It still has a buffer, which keeps this case apart from the missing one that is
    // refused.
    mesh->VertexBuffer =
        bytes.empty() ? gm::vertex_create_buffer() : gm::vertex_create_buffer_from_buffer(buffer.get(), format->Raw);
    return mesh;
}

// X rises by one with each vertex, so a skipped or swapped vertex changes the result. With base
// 10, vertex 2 is (12, 0.2, -1).
std::vector<std::array<float, 3>> numbered(int count, float base = 0) {
    std::vector<std::array<float, 3>> p;
    for (int i = 0; i < count; ++i) p.push_back({base + i, 0.1f * i, -0.5f * i});
    return p;
}

// Corner k and component c land at 3 * k + c: with first = 3, t[5] is the Z of vertex 4. Widening
// float to double is exact, so the tests can compare without a tolerance.
Triangle triangle_of(const std::vector<std::array<float, 3>>& p, int first) {
    Triangle t;
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) t[3 * k + c] = p[first + k][c];
    return t;
}

class Colmesh : public ::testing::Test {
protected:
    void SetUp() override { qirno_startup(); }
    void TearDown() override {
        // Runs even when an ASSERT has ended the test early, so the kept meshes are destroyed on
        // that path too.
        for (auto& m : meshes_) m->destroy();
    }
    // Returns the mesh it was given, so a call can be wrapped around mesh_of. A mesh that a test
    // destroys itself is not passed through here.
    std::shared_ptr<QIRNO_Mesh> keep(std::shared_ptr<QIRNO_Mesh> mesh) {
        meshes_.push_back(mesh);
        return mesh;
    }

private:
    std::vector<std::shared_ptr<QIRNO_Mesh>> meshes_;
};

TEST_F(Colmesh, MeshHandsOverEveryWholeTriangleOfPositions) {
    struct Case {
        const char* label;
        int vertices;
        std::shared_ptr<QIRNO_VertexFormat> format;
        int primitive;
    };
    // Vertices are taken in threes whatever the primitive type, and a remainder is dropped: 7 give
    // two triangles with one left over. The five vertices of a strip give one triangle here, not
    // the three a strip would draw.
    const Case cases[] = {
        {"seven vertices make two triangles", 7, positions_only(), gm::pr_trianglelist},
        {"two vertices make none", 2, positions_only(), gm::pr_trianglelist},
        {"no vertices", 0, positions_only(), gm::pr_trianglelist},
        {"a wide format changes only the stride", 6, every_attribute(), gm::pr_trianglelist},
        {"a strip is still read in threes", 5, positions_only(), gm::pr_trianglestrip},
        {"so is a line list", 6, every_attribute(), gm::pr_linelist},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto positions = numbered(c.vertices, 10);
        const auto mesh = keep(mesh_of(positions, c.format));
        mesh->PrimitiveType = c.primitive;
        CollectingColmesh colmesh;
        qirno_mesh_to_colmesh(*mesh, colmesh);
        // Must stop the test on a mismatch, because with too many triangles triangle_of would read
        // past the end of positions.
        ASSERT_EQ(colmesh.triangles.size(), static_cast<std::size_t>(c.vertices / 3));
        for (std::size_t t = 0; t < colmesh.triangles.size(); ++t)
            EXPECT_EQ(colmesh.triangles[t], triangle_of(positions, 3 * static_cast<int>(t))) << "triangle " << t;
    }
}

TEST_F(Colmesh, TheTransformSeesEveryVertexOnceBeforeItsTriangleGoesOut) {
    const auto positions = numbered(6);
    const auto mesh = keep(mesh_of(positions));
    int calls = 0;
    // Counting the calls shows that shared work is neither repeated nor skipped: two triangles of
    // three corners make exactly 6.
    const QIRNO_ColmeshTransform lift = [&calls](double x, double y, double z) {
        ++calls;
        return std::array<double, 3>{x, y, z + 100};
    };
    CollectingColmesh colmesh;
    qirno_mesh_to_colmesh(*mesh, colmesh, lift);
    EXPECT_EQ(calls, 6);
    ASSERT_EQ(colmesh.triangles.size(), 2u);
    // The second triangle is checked, so the transform must reach beyond the first. Its Z values
    // of -1.5, -2 and -2.5 become 98.5, 98 and 97.5.
    Triangle expected = triangle_of(positions, 3);
    for (int k = 0; k < 3; ++k) expected[3 * k + 2] += 100;
    EXPECT_EQ(colmesh.triangles[1], expected);
}

TEST_F(Colmesh, ModelWalksVisibleRenderableNodesAndSkipsTheirHiddenSubtrees) {
    auto model = std::make_shared<QIRNO_Model>();
    // mesh i holds one triangle whose first X is i
    for (int i = 0; i < 3; ++i) model->Meshes.push_back(keep(mesh_of(numbered(3, static_cast<float>(i)))));
    const auto node = [](std::vector<std::int64_t> meshes, bool renderable = true, bool visible = true) {
        auto n = std::make_shared<QIRNO_Node>();
        n->Meshes = std::move(meshes);
        n->IsRenderable = renderable;
        n->Visible = visible;
        return n;
    };
    model->RootNode = node({0});
    const auto a = node({1});
    // If node transforms were applied, this node's triangle would start at X = 51. The expected 1
    // shows that positions go out as the mesh stores them.
    a->Transform = QIRNO_DualQuaternion().FromTranslationRotation(QIRNO_Vec3(50, 0, 0), QIRNO_Quaternion());
    a->Children.push_back(node({2}));
    // The child is itself visible and renderable, so its triangle would appear if only the hidden
    // node were skipped and the walk went on below it. The unrenderable node is set up the same
    // way.
    const auto hidden = node({1}, true, false);
    hidden->Children.push_back(node({0}));
    const auto unrenderable = node({2}, false, true);
    unrenderable->Children.push_back(node({1}));
    model->RootNode->Children = {a, hidden, unrenderable, node({0})};

    CollectingColmesh colmesh;
    qirno_model_to_colmesh(*model, colmesh);
    std::vector<double> firstX;
    for (const Triangle& t : colmesh.triangles) firstX.push_back(t[0]);
    // the root, then its children from the last: the second user of mesh 0,
    // then a (untransformed) and its child; the hidden and unrenderable subtrees give nothing
    EXPECT_EQ(firstX, (std::vector<double>{0, 0, 1, 2}));
}

// Each case checks the exact message and that the collision mesh is still empty, so checks have to
// come before the first addTriangle.
TEST_F(Colmesh, BrokenInputIsRefusedBeforeAnythingIsAdded) {
    const auto good = keep(mesh_of(numbered(3)));
    const auto noBuffer = std::make_shared<QIRNO_Mesh>(positions_only());
    // Not kept, since it is destroyed on the next line. Destroying leaves it without a vertex
    // buffer, so it gets the same message as a mesh that never had one.
    const auto deleted = mesh_of(numbered(3));
    deleted->destroy();
    const auto noPositions = keep(mesh_of(
        {}, std::make_shared<QIRNO_VertexFormat>(QIRNO_VertexFormat::Record{.Vertices = false, .Normals = true})));
    const auto noFormat = keep(mesh_of(numbered(3)));
    // Cleared only after mesh_of has used the format to build the buffer, so the missing format is
    // the one thing wrong with this mesh.
    noFormat->VertexFormat = nullptr;

    auto badIndex = std::make_shared<QIRNO_Model>();
    badIndex->Meshes = {good};
    badIndex->RootNode = std::make_shared<QIRNO_Node>();
    badIndex->RootNode->IsRenderable = true;
    badIndex->RootNode->Meshes = {0};
    auto child = std::make_shared<QIRNO_Node>();
    child->Name = "arm";
    child->IsRenderable = true;
    // The model has a single mesh, so 9 is out of range, but the root's mesh 0 is valid. An empty
    // result therefore means the whole tree is checked before the root's triangle is added.
    child->Meshes = {9};
    badIndex->RootNode->Children = {child};
    const auto noRoot = std::make_shared<QIRNO_Model>();
    // A collision mesh can be passed by shared pointer as well as by reference, and a null pointer
    // is refused.
    const std::shared_ptr<CollectingColmesh> nullColmesh;

    // Shared by all the cases, so a triangle let through by one would also fail those after it.
    CollectingColmesh colmesh;
    struct Case {
        const char* label;
        std::function<void()> call;
        std::string message;
    };
    const Case cases[] = {
        {"no vertex buffer", [&] { qirno_mesh_to_colmesh(*noBuffer, colmesh); },
         "qirno_mesh_to_colmesh: the mesh has no vertex buffer!"},
        {"a destroyed mesh", [&] { qirno_mesh_to_colmesh(*deleted, colmesh); },
         "qirno_mesh_to_colmesh: the mesh has no vertex buffer!"},
        {"no positions", [&] { qirno_mesh_to_colmesh(*noPositions, colmesh); },
         "qirno_mesh_to_colmesh: the mesh's vertex format has no positions!"},
        {"no format", [&] { qirno_mesh_to_colmesh(*noFormat, colmesh); },
         "qirno_mesh_to_colmesh: the mesh has no vertex format!"},
        {"no collision mesh", [&] { qirno_mesh_to_colmesh(*good, nullColmesh); },
         "qirno_mesh_to_colmesh: the collision mesh is undefined!"},
        {"a mesh index the model has not", [&] { qirno_model_to_colmesh(*badIndex, colmesh); },
         "qirno_model_to_colmesh: node \"arm\" lists mesh 9, which the model does not have!"},
        {"no root node", [&] { qirno_model_to_colmesh(*noRoot, colmesh); },
         "qirno_model_to_colmesh: the model has no root node!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.call();
            ADD_FAILURE() << "did not throw";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_TRUE(colmesh.triangles.empty());
    }
}

// Unlike broken input, a throw from the collision mesh comes when triangles are already going out.
// Nothing is rolled back, and the exception reaches the caller with its own type.
TEST_F(Colmesh, AFailingCollisionMeshKeepsWhatItTookAndTheNextCallStartsAfresh) {
    struct Failing {
        std::vector<Triangle> triangles;
        void addTriangle(const Triangle& t) {
            // Takes one triangle and throws on the second, before storing it. The nine vertices
            // make three triangles, so the failure falls in the middle of the mesh.
            if (triangles.size() == 1)
                throw std::runtime_error("full");
            triangles.push_back(t);
        }
    };
    auto model = std::make_shared<QIRNO_Model>();
    model->Meshes = {keep(mesh_of(numbered(9)))};
    model->RootNode = std::make_shared<QIRNO_Node>();
    model->RootNode->IsRenderable = true;
    model->RootNode->Meshes = {0};
    Failing failing;
    EXPECT_THROW(qirno_model_to_colmesh(*model, failing), std::runtime_error);
    EXPECT_EQ(failing.triangles.size(), 1u);
    CollectingColmesh colmesh;
    // The same model gives all three triangles on the next call, so the aborted one left behind no
    // leftover triangles or half-finished position.
    qirno_model_to_colmesh(*model, colmesh);
    EXPECT_EQ(colmesh.triangles.size(), 3u);
}

} // namespace
