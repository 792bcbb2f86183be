/*
 * Flattens the scene's tree into a list, building each node's global transform from its parent's
 * entry and splitting it into a rigid part and a rest.
 */
#include "tools/converter/scene_nodes.hpp"

#include <assimp/scene.h>

#include <utility>

namespace qirno_converter {

std::vector<SceneNode> scene_nodes(const aiScene& scene) {
    std::vector<SceneNode> nodes;
    if (scene.mRootNode == nullptr)
        return nodes;
    // an explicit stack, children pushed last first: a deep tree cannot
    // exhaust the call stack
    std::vector<std::pair<const aiNode*, int>> stack = {{scene.mRootNode, -1}};
    while (!stack.empty()) {
        const auto [node, parent] = stack.back();
        stack.pop_back();
        SceneNode entry;
        entry.node = node;
        entry.parent = parent;
        const Affine local = affine_from(node->mTransformation);
        // The parent's entry was complete before its children were pushed, so its index is valid
        // here.
        entry.global = parent < 0 ? local : nodes[std::size_t(parent)].global * local;
        const RigidSplit split = split_rigid(entry.global.m);
        entry.rigid = {split.rotation, entry.global.t};
        entry.rest = split.rest;
        const int index = int(nodes.size());
        nodes.push_back(entry);
        // With children A and B, A is popped next and its whole subtree is listed before B.
        for (unsigned i = node->mNumChildren; i > 0; --i) stack.push_back({node->mChildren[i - 1], index});
    }
    return nodes;
}

} // namespace qirno_converter
