/*
 * Checks copying, searching, freezing and destroying of models, together with their meshes and
 * node trees. A fixture reads a small model from bytes, and the tests compare it with clones or
 * copy it over another model. The main concern is ownership: vertex buffers are duplicated and
 * must be deleted by their owner, formats and materials are shared, and the links back to model
 * and parent must point into the new tree. The last test builds its own very deep tree, to show
 * that copying and releasing do not use one stack frame per level.
 */
#include "model_fixtures.hpp"

#include "qirno/core/exception.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace qirno_test;

namespace {

// Copies the contents into a vector, so two buffers can be compared by value although their
// handles differ.
std::vector<std::uint8_t> vertex_bytes(gm::VertexBuffer vb) {
    const auto bytes = gm::detail::vertex_buffer_bytes(vb);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Every node of the tree, parents first.
void each_node(const std::shared_ptr<QIRNO_Node>& node,
               const std::function<void(const std::shared_ptr<QIRNO_Node>&)>& f) {
    // Recursion is enough for the shallow fixture trees; the deep chain at the end of the tests is
    // walked with a loop instead.
    f(node);
    for (const auto& child : node->Children) each_node(child, f);
}

// Materials are opaque to models: a distinct pointer, never dereferenced, serves.
std::shared_ptr<QIRNO_Material> fake_material() {
    // The returned pointer shares ownership of the int but holds its address as a material. The
    // last release therefore deletes an int, and two materials alive together have different
    // addresses.
    const auto owner = std::make_shared<int>(1);
    return std::shared_ptr<QIRNO_Material>(owner, reinterpret_cast<QIRNO_Material*>(owner.get()));
}

// GoogleTest builds a new fixture object for every test, so a test may rename nodes, freeze or
// destroy the source without affecting the others.
class ModelCopy : public ::testing::Test {
protected:
    std::shared_ptr<QIRNO_Model> source = read_model(canonical_model(4).bytes());
};

} // namespace

TEST_F(ModelCopy, CloneIsIndependentAndPointsAtItself) {
    source->Path = "Data/model.qirno";
    const auto material = fake_material();
    source->set_material("cloth", material);
    const auto clone = source->clone();

    EXPECT_EQ(clone->Path, source->Path);
    EXPECT_TRUE(clone->IsLoaded);
    // A clone starts its own life: one reference and no manager, whatever the source has.
    EXPECT_EQ(clone->reference_count(), 1);
    EXPECT_EQ(clone->manager(), nullptr);
    ASSERT_EQ(clone->Meshes.size(), source->Meshes.size());
    for (std::size_t i = 0; i < clone->Meshes.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& mine = *clone->Meshes[i];
        const auto& theirs = *source->Meshes[i];
        // Different mesh objects whose link leads to the clone. A link left on the source would
        // tie the new mesh to the wrong model.
        EXPECT_NE(clone->Meshes[i], source->Meshes[i]);
        EXPECT_EQ(mine.Model.lock(), clone);
        // vertex buffers duplicated, formats shared
        EXPECT_NE(mine.VertexBuffer, theirs.VertexBuffer);
        EXPECT_EQ(vertex_bytes(mine.VertexBuffer), vertex_bytes(theirs.VertexBuffer));
        // This compares pointers: the format object is shared, unlike the buffer above.
        EXPECT_EQ(mine.VertexFormat, theirs.VertexFormat);
        EXPECT_EQ(mine.BboxMax->Z, theirs.BboxMax->Z);
    }
    EXPECT_NE(clone->RootNode, source->RootNode);
    EXPECT_TRUE(clone->RootNode->Parent.expired());
    // Checks the links in both directions, because a copied node could easily keep a parent or
    // model from the source tree.
    each_node(clone->RootNode, [&](const std::shared_ptr<QIRNO_Node>& node) {
        SCOPED_TRACE(node->Name);
        EXPECT_EQ(node->Model.lock(), clone);
        for (const auto& child : node->Children) EXPECT_EQ(child->Parent.lock(), node);
    });
    EXPECT_EQ(clone->find_node("hand")->Transform.Dual.X, 1.5);
    EXPECT_EQ(clone->Materials, source->Materials);
    EXPECT_EQ(clone->get_material("cloth"), material);
    EXPECT_EQ(clone->offset_array(), source->offset_array());

    // changes to the clone stay there
    clone->offset_array()[0] = 99;
    clone->MaterialNames[0] = "changed";
    clone->find_node("hand")->Name = "renamed";
    EXPECT_EQ(source->offset_array()[0], 0);
    EXPECT_EQ(source->MaterialNames[0], "skin");
    EXPECT_NE(source->find_node("hand"), nullptr);
    // Destroying the clone deletes its buffers. Had only the handle been copied, the source would
    // now hold a deleted buffer.
    clone->destroy();
    EXPECT_TRUE(gm::vertex_buffer_exists(source->Meshes[0]->VertexBuffer));
}

TEST_F(ModelCopy, CopyReplacesTheDestinationsPartsAndReturnsTheSource) {
    const auto dest = read_model(canonical_model(2).bytes());
    // The handles are noted beforehand, since the copy replaces the meshes that hold them.
    const std::vector<gm::VertexBuffer> oldBuffers{dest->Meshes[0]->VertexBuffer, dest->Meshes[1]->VertexBuffer};
    int rootDestroyed = 0;
    dest->RootNode->add_destroy_action([&](QIRNO_Class&) { ++rootDestroyed; });

    // copy returns the model it was called on, not the destination.
    EXPECT_EQ(&source->copy(*dest), source.get());
    for (auto vb : oldBuffers) EXPECT_FALSE(gm::vertex_buffer_exists(vb));
    EXPECT_EQ(rootDestroyed, 1);
    EXPECT_EQ(dest->VersionMinor, 4);
    // The destination was read from a model made with 2 and now carries the source's version and
    // formats, so its old parts were replaced and not merged.
    EXPECT_EQ(dest->Meshes[1]->VertexFormat->get_hash(), 103);
    EXPECT_EQ(dest->RootNode->Model.lock(), dest);

    // a source without meshes or tree empties the destination all the same
    QIRNO_Model empty;
    const auto vb = dest->Meshes[0]->VertexBuffer;
    empty.copy(*dest);
    EXPECT_TRUE(dest->Meshes.empty());
    EXPECT_EQ(dest->RootNode, nullptr);
    EXPECT_FALSE(gm::vertex_buffer_exists(vb));
}

// All meshes and nodes have to be examined before the first part of the destination is dropped;
// otherwise a failure halfway would leave it with neither the old parts nor the new ones. clone
// must refuse the same models.
TEST_F(ModelCopy, AnEmptyMeshOrChildIsRefusedBeforeTheDestinationChanges) {
    struct Case {
        const char* label;
        std::function<void(QIRNO_Model&)> spoil;
    };
    const Case cases[] = {
        {"an empty mesh", [](QIRNO_Model& m) { m.Meshes[1] = nullptr; }},
        {"an empty child placed by hand", [](QIRNO_Model& m) { m.find_node("body")->Children.push_back(nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto spoilt = read_model(canonical_model(4).bytes());
        c.spoil(*spoilt);
        const auto dest = read_model(canonical_model(4).bytes());
        // Copies of the shared pointers, so the comparison below is by identity: the same mesh
        // objects and root have to be in place. They keep the objects alive, so the buffer is
        // checked separately.
        const auto meshes = dest->Meshes;
        const auto root = dest->RootNode;
        EXPECT_THROW(spoilt->copy(*dest), QIRNO_Exception);
        EXPECT_THROW(spoilt->clone(), QIRNO_Exception);
        EXPECT_EQ(dest->Meshes, meshes);
        EXPECT_EQ(dest->RootNode, root);
        EXPECT_TRUE(gm::vertex_buffer_exists(dest->Meshes[0]->VertexBuffer));
        // a search steps over the empty child
        EXPECT_EQ(spoilt->find_node("empty")->Index, 3);
        EXPECT_EQ(spoilt->find_node("nothing"), nullptr);
    }
}

// Frozen is a state of the one model and its buffers, so the duplicates start unfrozen and can be
// frozen later on their own.
TEST_F(ModelCopy, CopyOfAFrozenModelIsNotFrozen) {
    source->freeze();
    const auto clone = source->clone();
    EXPECT_TRUE(source->Frozen);
    EXPECT_FALSE(clone->Frozen);
    for (const auto& mesh : clone->Meshes) {
        EXPECT_FALSE(mesh->Frozen);
        EXPECT_FALSE(gm::detail::vertex_buffer_is_frozen(mesh->VertexBuffer));
    }
    clone->freeze();
    for (const auto& mesh : clone->Meshes) EXPECT_TRUE(gm::detail::vertex_buffer_is_frozen(mesh->VertexBuffer));
}

// The destination's previous buffer is deleted before its handle is lost, and its own Frozen flag
// stays as it was, although the source mesh is not frozen.
TEST_F(ModelCopy, MeshCopyDeletesTheOldBufferAndKeepsFrozen) {
    QIRNO_Mesh dest;
    dest.VertexBuffer = gm::vertex_create_buffer();
    const auto old = dest.VertexBuffer;
    dest.Frozen = true;
    EXPECT_EQ(&source->Meshes[0]->copy(dest), source->Meshes[0].get());
    EXPECT_FALSE(gm::vertex_buffer_exists(old));
    EXPECT_TRUE(dest.Frozen);
    EXPECT_EQ(gm::vertex_get_number(dest.VertexBuffer), canonical_vertices_static);
    // The first call sets the handle to none, which lets the second find nothing to delete.
    dest.destroy();
    dest.destroy(); // the buffer is deleted once
    EXPECT_TRUE(dest.VertexBuffer.is_none());

    // A mesh without a buffer can be cloned too, and its clone has none either.
    QIRNO_Mesh withoutBuffer(source->Meshes[0]->VertexFormat);
    const auto clone = withoutBuffer.clone();
    EXPECT_TRUE(clone->VertexBuffer.is_none());
}

// The clone keeps the link up to the old parent, but the parent's list still has its two children.
// A caller who wants the copy in the tree has to add it. Its own children do point to the copy.
TEST_F(ModelCopy, CloneOfAnInnerNodeKeepsItsParentButIsNotItsChild) {
    const auto body = source->find_node("body");
    const auto copy = body->clone();
    EXPECT_EQ(copy->Parent.lock(), source->RootNode);
    EXPECT_EQ(source->RootNode->Children.size(), 2u);
    EXPECT_EQ(copy->Children[0]->Parent.lock(), copy);
    EXPECT_EQ(copy->Model.lock(), source);
}

// A numeric key is compared with Index and a string with Name, with no conversion between them.
// After the renaming, 3.0 finds the former "empty" node, now called "hand", and "3" finds the
// former "body".
TEST_F(ModelCopy, FindNodeSearchesPreOrderByKeyKind) {
    // "3" as a name on one node, 3 as the index of another
    source->find_node("body")->Name = "3";
    source->find_node("empty")->Name = "hand"; // a second "hand", later in pre-order
    // The search is stored as a function, so number keys, string keys and a start node fit in one
    // table.
    struct Case {
        const char* label;
        std::function<std::shared_ptr<QIRNO_Node>()> find;
        const char* expected; // name of the node found, or null
    };
    const Case cases[] = {
        {"number matches Index only", [&] { return source->find_node(3.0); }, "hand"},
        {"string matches Name only", [&] { return source->find_node("3"); }, "3"},
        {"first in pre-order wins", [&] { return source->find_node("hand"); }, "hand"},
        {"index reached before its namesake", [&] { return source->find_node(2.0); }, "hand"},
        {"start node limits the search", [&] { return source->find_node("root", source->find_node("3")); }, nullptr},
        {"missing name", [&] { return source->find_node("nothing"); }, nullptr},
        {"missing index", [&] { return source->find_node(7.0); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto node = c.find();
        if (c.expected == nullptr) {
            EXPECT_EQ(node, nullptr);
        } else {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->Name, c.expected);
        }
    }
    // Two nodes are now called "hand", so the name alone cannot tell which was found. Index 2 is
    // the earlier one; the later has index 3.
    EXPECT_EQ(source->find_node("hand")->Index, 2);
    // The id is the Index of the node found, given as a double, and a search without a match gives
    // an empty optional.
    EXPECT_EQ(source->find_node_id("hand"), 2.0);
    EXPECT_EQ(source->find_node_id(1.0), 1.0);
    EXPECT_EQ(source->find_node_id("nothing"), std::nullopt);
    EXPECT_EQ(QIRNO_Model().find_node("root"), nullptr);
}

TEST_F(ModelCopy, MaterialSlotsByName) {
    // Two slots share a name, and the third name lies outside the material count of 2. The first
    // "skin" is the one used, and "beyond" is refused just like a name that is not listed.
    source->MaterialNames = {"skin", "skin", "beyond"};
    source->MaterialCount = 2;
    const auto clone = source->clone();
    const auto material = fake_material();
    clone->set_material("skin", material);
    EXPECT_EQ(clone->Materials[0], material);
    EXPECT_NE(clone->Materials[1], material);
    // The clone has its own list of materials, so setting a slot there leaves the source's slot
    // alone.
    EXPECT_NE(source->Materials[0], material);
    EXPECT_EQ(clone->get_material("skin"), material);
    for (const char* name : {"beyond", "nothing"}) {
        SCOPED_TRACE(name);
        try {
            clone->get_material(name);
            ADD_FAILURE() << "no error";
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message, "No such material found!");
        }
        EXPECT_THROW(clone->set_material(name, material), QIRNO_Exception);
    }
}

// The two flags say whether bones and ids belong to the result. Starting from 103, leaving out
// bones lowers the hash by 64 to 39, and adding ids raises it by 128 to 231.
TEST_F(ModelCopy, GetVertexFormatDerivesFromTheModelOrItsFirstMesh) {
    const auto skinned = source->Meshes[1]->VertexFormat;
    source->Meshes[0]->VertexFormat = skinned; // the first mesh decides
    struct Case {
        const char* label;
        bool bones;
        bool ids;
        int hash;
    };
    const Case cases[] = {
        {"defaults keep bones", true, false, 103}, {"without bones", false, false, 39}, {"with ids", true, true, 231}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(source->get_vertex_format(c.bones, c.ids)->get_hash(), c.hash);
    }
    // This model has no meshes, so the format can only come from the model itself. With neither a
    // format nor a mesh there is nothing to derive from, and the call throws.
    QIRNO_Model lightmapped;
    QIRNO_VertexFormat::Record record;
    record.Normals = record.TextureCoords = record.TextureCoords2 = record.TangentW = true;
    lightmapped.VertexFormat = std::make_shared<QIRNO_VertexFormat>(record);
    EXPECT_EQ(lightmapped.get_vertex_format()->get_hash(), 47); // the second texture coordinates stay
    EXPECT_THROW(QIRNO_Model().get_vertex_format(), QIRNO_Exception);
}

// destroy empties the mesh list and deletes the buffers but keeps the node tree and the material
// count. The counter shows that a second call does not destroy a mesh again.
TEST_F(ModelCopy, DestroyReleasesMeshesOnce) {
    const std::vector<gm::VertexBuffer> buffers{source->Meshes[0]->VertexBuffer, source->Meshes[1]->VertexBuffer};
    int meshDestroyed = 0;
    source->Meshes[0]->add_destroy_action([&](QIRNO_Class&) { ++meshDestroyed; });
    source->destroy();
    for (auto vb : buffers) EXPECT_FALSE(gm::vertex_buffer_exists(vb));
    EXPECT_TRUE(source->Meshes.empty());
    EXPECT_NE(source->RootNode, nullptr);
    EXPECT_EQ(source->MaterialCount, 2);
    source->destroy();
    EXPECT_EQ(meshDestroyed, 1);
}

// freeze returns the model, so it can be chained, and a second call on a frozen model is accepted.
TEST_F(ModelCopy, FreezeFreezesEveryMeshOnce) {
    source->freeze().freeze();
    EXPECT_TRUE(source->Frozen);
    for (const auto& mesh : source->Meshes) {
        EXPECT_TRUE(mesh->Frozen);
        EXPECT_TRUE(gm::detail::vertex_buffer_is_frozen(mesh->VertexBuffer));
    }
}

// Builds a single chain of 200000 nodes, each the only child of the one before. Copying, and later
// releasing it through nested destructors, would overflow the stack if done by recursion.
TEST(ModelTree, DeepChainsCopyAndReleaseWithoutRecursion) {
    // deeper than any call stack holds one frame per level
    constexpr int depth = 200000;
    auto model = std::make_shared<QIRNO_Model>();
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    auto node = model->RootNode;
    for (int i = 1; i < depth; ++i) {
        auto next = std::make_shared<QIRNO_Node>(model);
        next->Index = i;
        node->add_child(next);
        node = next;
    }
    node->Meshes = {0};
    // Called on the deepest node only. The clone is checked to be renderable at every level, so
    // the mark has to climb through all the parents.
    node->set_renderable();
    const std::weak_ptr<QIRNO_Node> deepest = node;
    // Drops the extra reference, so only the tree holds the deepest node and the weak pointer can
    // tell whether it is still alive.
    node = nullptr;
    model->NodeCount = depth;

    const auto clone = model->clone();
    int length = 0;
    std::shared_ptr<QIRNO_Node> previous;
    for (auto at = clone->RootNode; at != nullptr; at = at->Children.empty() ? nullptr : at->Children.front()) {
        EXPECT_EQ(at->Index, length);
        ASSERT_EQ(at->Model.lock(), clone);
        // A wrong link stops the test at once, because the same failure could otherwise repeat for
        // each of the 200000 levels.
        if (previous != nullptr) {
            ASSERT_EQ(at->Parent.lock(), previous);
        }
        ASSERT_TRUE(at->IsRenderable);
        previous = at;
        ++length;
    }
    EXPECT_EQ(length, depth);
    EXPECT_EQ(previous->Meshes, std::vector<std::int64_t>{0});
    // a node someone else still holds keeps its subtree when its parent goes
    const auto kept = model->RootNode->Children.front()->Children.front();
    // Releases the model, its root and the first child. The third node in the chain is still held
    // by kept, so everything below it has to stay.
    model = nullptr;
    EXPECT_FALSE(deepest.expired());
    // Taking the chain apart without recursion means detaching children from their parents; this
    // may happen only to nodes that nobody else holds.
    EXPECT_EQ(kept->Children.size(), 1u);
}
