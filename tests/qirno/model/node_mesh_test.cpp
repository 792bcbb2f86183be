/*
 * Checks how nodes link into a tree and what a new mesh holds before it has vertex data. Children
 * are held by shared pointers and parents by weak ones, so a node must be owned by a shared
 * pointer before it is linked. The renderable mark travels along the parent links, which means
 * that a subtree has to be attached before it is marked for the mark to reach the root.
 */
#include "qirno/core/exception.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/node.hpp"

#include <gtest/gtest.h>

TEST(Node, StartsEmptyAndVisible) {
    const QIRNO_Node node;
    EXPECT_EQ(node.Name, "");
    EXPECT_EQ(node.Index, 0);
    EXPECT_TRUE(node.Parent.expired());
    EXPECT_FALSE(node.IsBone);
    EXPECT_TRUE(node.Visible);
    EXPECT_EQ(node.Transform.Real.W, 1);
    EXPECT_EQ(node.Transform.Dual.W, 0);
    EXPECT_TRUE(node.Meshes.empty());
    EXPECT_FALSE(node.IsRenderable);
    EXPECT_TRUE(node.Children.empty());
    EXPECT_TRUE(node.is_instance("QIRNO_Node"));
}

TEST(Node, AddChildChainsAndSetRenderableReachesTheRoot) {
    auto root = std::make_shared<QIRNO_Node>();
    auto parent = std::make_shared<QIRNO_Node>();
    auto child = std::make_shared<QIRNO_Node>();
    auto leaf = std::make_shared<QIRNO_Node>();
    auto sibling = std::make_shared<QIRNO_Node>();
    // add_child returns the node it was called on and not the child, so both `parent` and
    // `sibling` end up directly under `root`.
    EXPECT_EQ(&root->add_child(parent).add_child(sibling), root.get());
    parent->add_child(child);
    child->add_child(leaf);
    EXPECT_EQ(root->Children.back(), sibling);
    EXPECT_EQ(leaf->Parent.lock(), child);

    // The mark climbs from leaf through child and parent to root. `sibling` hangs from root but is
    // not on that path, so it stays unmarked.
    EXPECT_EQ(&leaf->set_renderable(), leaf.get());
    for (const auto& node : {leaf, child, parent, root}) EXPECT_TRUE(node->IsRenderable);
    EXPECT_FALSE(sibling->IsRenderable);

    auto lone = std::make_shared<QIRNO_Node>();
    lone->set_renderable();
    EXPECT_TRUE(lone->IsRenderable);
}

// Each refused call would close a loop in the tree, on which a walk over children or parents would
// not end.
TEST(Node, AddChildRefusesItselfAndItsAncestors) {
    auto root = std::make_shared<QIRNO_Node>();
    auto child = std::make_shared<QIRNO_Node>();
    auto leaf = std::make_shared<QIRNO_Node>();
    root->add_child(child);
    child->add_child(leaf);
    EXPECT_THROW(root->add_child(root), QIRNO_Exception);
    EXPECT_THROW(leaf->add_child(root), QIRNO_Exception);
    EXPECT_THROW(leaf->add_child(child), QIRNO_Exception);
    // A refusal must come before either side is changed: the leaf gains no child, and the root
    // keeps its one child and gets no parent.
    EXPECT_TRUE(leaf->Children.empty());
    EXPECT_EQ(root->Children.size(), 1u);
    EXPECT_EQ(root->Parent.lock(), nullptr);
    // a sibling or a node of another tree is fine
    EXPECT_NO_THROW(leaf->add_child(std::make_shared<QIRNO_Node>()));
}

TEST(Mesh, StartsWithoutVertexData) {
    auto format = std::make_shared<QIRNO_VertexFormat>();
    QIRNO_Mesh mesh(format);
    EXPECT_TRUE(mesh.Model.expired());
    EXPECT_EQ(mesh.MaterialIndex, 0);
    EXPECT_EQ(mesh.PrimitiveType, 4);
    EXPECT_FALSE(mesh.Frozen);
    EXPECT_TRUE(mesh.VertexBuffer.is_none());
    EXPECT_FALSE(mesh.BboxMin.has_value());
    EXPECT_FALSE(mesh.BboxMax.has_value());
    EXPECT_EQ(mesh.VertexFormat, format);
    // a mesh read or written on its own needs a model for the record layout
    const gm::Buffer buffer = gm::buffer_create(16, gm::buffer_fixed, 1);
    // The buffer itself is valid and has 16 bytes, so it is the expired Model link that both calls
    // refuse.
    EXPECT_THROW(mesh.from_buffer(buffer), QIRNO_Exception);
    EXPECT_THROW(mesh.to_buffer(buffer), QIRNO_Exception);
    gm::buffer_delete(buffer);
}
