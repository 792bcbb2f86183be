#pragma once

#include "tools/converter/affine.hpp"

#include <vector>

struct aiNode;
struct aiScene;

namespace qirno_converter {

// One node of the scene at rest. A model file holds a rigid transform per
// node, so the rest of the node's accumulated transform (scale, mirroring,
// shear) goes into the vertices of the meshes drawn at it and into the
// transforms of its children: rigid * rest is global.
struct SceneNode {
    const aiNode* node = nullptr;
    // Index of the parent in the list; -1 at the root.
    int parent = -1;
    // In the scene's space.
    Affine global;
    // The rotation and translation the model file holds.
    Affine rigid;
    // What the vertices of the node's meshes take on.
    Mat3d rest = identity3;
};

// The scene's nodes depth first, each before its children and the children
// in the scene's order: the order of the model's nodes.
std::vector<SceneNode> scene_nodes(const aiScene& scene);

} // namespace qirno_converter
