#pragma once

// Where assimp itself puts a scene's nodes and vertices, at rest or at a
// time of one of its animations: the reference the converter's output is
// held against. Assimp evaluates no animation of its own, so the keys are
// interpolated here with its own interpolation (linear positions and
// scales, its quaternion slerp) and composed with its own matrices, a
// channel moving the first node of its name.

#include <assimp/scene.h>

#include <array>
#include <vector>

namespace qirno_test {

using Point = std::array<double, 3>;

struct Bounds {
    Point min = {1e300, 1e300, 1e300};
    Point max = {-1e300, -1e300, -1e300};
    void add(const Point& p);
    bool empty() const { return min[0] > max[0]; }
    // The length of the diagonal; 0 when empty.
    double size() const;
};

// The scene's nodes, each before its children, the children in order.
std::vector<const aiNode*> scene_node_list(const aiScene& scene);

// Every node's transform in the scene's space, in scene_node_list's order:
// at rest with no animation, else the animation at `ticks`.
std::vector<aiMatrix4x4> scene_world_transforms(const aiScene& scene, const aiAnimation* animation, double ticks);

// The bounds of every vertex the nodes draw, placed by the given world
// transforms: an unskinned mesh by its node's, a skinned one by its bones'
// (each bone's world times its offset, blended by the weights).
Bounds scene_bounds(const aiScene& scene, const std::vector<aiMatrix4x4>& world);

// The rotation of a transform's matrix part: its closest rotation, turned
// by half a revolution about every axis where the matrix mirrors. Rows of
// a matrix acting on column vectors.
std::array<Point, 3> closest_rotation(const aiMatrix4x4& m);

} // namespace qirno_test
