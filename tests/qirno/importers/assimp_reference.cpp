/*
 * Computes node transforms, vertex bounds and rotations straight from assimp's scene structures.
 * An index into scene_node_list's order ties the steps together: scene_world_transforms fills one
 * matrix for each index, and scene_bounds builds the same list again to look them up, so the
 * matrices must come from the same, unchanged scene. A node's channel is sampled into a local
 * matrix, which is then multiplied onto its parent's world matrix. Nothing is kept between calls.
 */
#include "assimp_reference.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace qirno_test {

// The box starts inside out, so the first point sets both corners. A NaN coordinate compares false
// and leaves that axis as it was.
void Bounds::add(const Point& p) {
    for (int i = 0; i < 3; ++i) {
        min[i] = std::min(min[i], p[i]);
        max[i] = std::max(max[i], p[i]);
    }
}

double Bounds::size() const {
    // Without this the untouched corners would give -2e300 on each axis, whose square overflows to
    // infinity.
    if (empty())
        return 0;
    const double x = max[0] - min[0], y = max[1] - min[1], z = max[2] - min[2];
    return std::sqrt(x * x + y * y + z * z);
}

std::vector<const aiNode*> scene_node_list(const aiScene& scene) {
    std::vector<const aiNode*> out;
    std::vector<const aiNode*> stack;
    if (scene.mRootNode)
        stack.push_back(scene.mRootNode);
    while (!stack.empty()) {
        const aiNode* node = stack.back();
        stack.pop_back();
        out.push_back(node);
        // Pushed last to first so that the first child is popped next: a root with A and B, where
        // A has C, gives root, A, C, B.
        for (unsigned i = node->mNumChildren; i > 0; --i) stack.push_back(node->mChildren[i - 1]);
    }
    return out;
}

namespace {

// The converter's sampling of a channel, derived here again on purpose (a
// plain scan for the key, not the converter's code) so that a fault there
// shows as a difference: `rest` without keys, the first or last key outside
// them, else the two keys around `ticks` blended by `blend`.
template <class Key, class Value, class Blend>
Value sample_keys(const Key* keys, unsigned count, double ticks, const Value& rest, const Blend& blend) {
    if (count == 0)
        return rest;
    // The scan ends on the last key not later than ticks, or on the first key when all are later.
    // With keys at 0, 10 and 20 and ticks 15, i is 1 and the blend factor 0.5.
    unsigned i = 0;
    while (i + 1 < count && keys[i + 1].mTime <= ticks) ++i;
    // Past this test ticks lies strictly between the two keys, so the divisor below is above zero
    // even where keys share a time.
    if (i + 1 >= count || ticks <= keys[i].mTime)
        return keys[i].mValue;
    return blend(keys[i].mValue, keys[i + 1].mValue,
                 float((ticks - keys[i].mTime) / (keys[i + 1].mTime - keys[i].mTime)));
}

aiVector3D lerp_keys(const aiVectorKey* keys, unsigned count, double ticks, const aiVector3D& rest) {
    return sample_keys(keys, count, ticks, rest,
                       [](const aiVector3D& a, const aiVector3D& b, float t) { return a + (b - a) * t; });
}

aiQuaternion slerp_keys(const aiQuatKey* keys, unsigned count, double ticks, const aiQuaternion& rest) {
    return sample_keys(keys, count, ticks, rest, [](const aiQuaternion& a, const aiQuaternion& b, float t) {
        aiQuaternion out;
        aiQuaternion::Interpolate(out, a, b, t);
        return out.Normalize();
    });
}

aiMatrix4x4 local_at(const aiNode& node, const aiNodeAnim* channel, double ticks) {
    if (channel == nullptr)
        return node.mTransformation;
    aiVector3D scaling, position;
    aiQuaternion rotation;
    // A channel replaces the whole local transform. The parts at rest serve only a track without
    // keys: a channel of rotation keys alone keeps the rest position and scale.
    node.mTransformation.Decompose(scaling, rotation, position);
    return aiMatrix4x4(lerp_keys(channel->mScalingKeys, channel->mNumScalingKeys, ticks, scaling),
                       slerp_keys(channel->mRotationKeys, channel->mNumRotationKeys, ticks, rotation),
                       lerp_keys(channel->mPositionKeys, channel->mNumPositionKeys, ticks, position));
}

Point apply(const aiMatrix4x4& m, const aiVector3D& v) {
    const double x = v.x, y = v.y, z = v.z;
    return {m.a1 * x + m.a2 * y + m.a3 * z + m.a4, m.b1 * x + m.b2 * y + m.b3 * z + m.b4,
            m.c1 * x + m.c2 * y + m.c3 * z + m.c4};
}

} // namespace

std::vector<aiMatrix4x4> scene_world_transforms(const aiScene& scene, const aiAnimation* animation, double ticks) {
    const auto nodes = scene_node_list(scene);
    std::map<std::string, const aiNodeAnim*> channels;
    if (animation) {
        // emplace keeps the first channel where several name the same node.
        for (unsigned c = 0; c < animation->mNumChannels; ++c)
            channels.emplace(animation->mChannels[c]->mNodeName.C_Str(), animation->mChannels[c]);
    }
    std::map<const aiNode*, std::size_t> indexOf;
    std::set<std::string> seen;
    std::vector<aiMatrix4x4> world(nodes.size());
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const aiNode& node = *nodes[k];
        const aiNodeAnim* channel = nullptr;
        // insert reports true once for a name, so later nodes of that name get no channel and keep
        // their rest transform.
        if (seen.insert(node.mName.C_Str()).second) {
            const auto found = channels.find(node.mName.C_Str());
            channel = found == channels.end() ? nullptr : found->second;
        }
        const aiMatrix4x4 local = local_at(node, channel, ticks);
        // A parent comes before its children in the list, so its world matrix is already filled in
        // here.
        world[k] = node.mParent && indexOf.count(node.mParent) ? world[indexOf.at(node.mParent)] * local : local;
        indexOf[&node] = k;
    }
    return world;
}

Bounds scene_bounds(const aiScene& scene, const std::vector<aiMatrix4x4>& world) {
    const auto nodes = scene_node_list(scene);
    // a bone is the first node of its name
    std::map<std::string, std::size_t> byName;
    for (std::size_t k = 0; k < nodes.size(); ++k) byName.emplace(nodes[k]->mName.C_Str(), k);
    Bounds bounds;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        for (unsigned i = 0; i < nodes[k]->mNumMeshes; ++i) {
            const aiMesh& mesh = *scene.mMeshes[nodes[k]->mMeshes[i]];
            if (!mesh.HasBones()) {
                for (unsigned v = 0; v < mesh.mNumVertices; ++v) bounds.add(apply(world[k], mesh.mVertices[v]));
                continue;
            }
            std::vector<Point> placed(mesh.mNumVertices, Point{0, 0, 0});
            std::vector<double> total(mesh.mNumVertices, 0.0);
            for (unsigned b = 0; b < mesh.mNumBones; ++b) {
                const aiBone& bone = *mesh.mBones[b];
                // a bone without a node moves nothing
                const auto node = byName.find(bone.mName.C_Str());
                if (node == byName.end())
                    continue;
                // The transform of the node that draws a skinned mesh plays no part: the offset
                // takes a vertex into the bone's space, and the bone's world matrix places it.
                const aiMatrix4x4 skin = world[node->second] * bone.mOffsetMatrix;
                for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                    const aiVertexWeight& weight = bone.mWeights[w];
                    const Point p = apply(skin, mesh.mVertices[weight.mVertexId]);
                    for (int c = 0; c < 3; ++c) placed[weight.mVertexId][c] += weight.mWeight * p[c];
                    total[weight.mVertexId] += weight.mWeight;
                }
            }
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                // Dividing makes up for skipped bones and for weights that do not add up to 1: 0.5
                // and 0.25 are divided by 0.75. A vertex without weight is counted at the origin,
                // where placed started.
                if (total[v] > 0.0)
                    bounds.add({placed[v][0] / total[v], placed[v][1] / total[v], placed[v][2] / total[v]});
                else
                    bounds.add(placed[v]);
            }
        }
    }
    return bounds;
}

std::array<Point, 3> closest_rotation(const aiMatrix4x4& m) {
    using M3 = std::array<Point, 3>;
    M3 x = {Point{m.a1, m.a2, m.a3}, Point{m.b1, m.b2, m.b3}, Point{m.c1, m.c2, m.c3}};
    const auto det = [](const M3& a) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    // x <- (x + x^-T) / 2 converges to the orthogonal polar factor
    for (int step = 0; step < 100; ++step) {
        const double d = det(x);
        // A singular matrix has no inverse, so x is given back as it stands.
        if (d == 0.0)
            break;
        M3 inverseT;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The cyclic indices give each cofactor its sign; the cofactors over the
                // determinant are the inverse transposed.
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                inverseT[r][c] = (x[r1][c1] * x[r2][c2] - x[r1][c2] * x[r2][c1]) / d;
            }
        }
        // A uniform scale of 2 goes to 1.25, then 1.025, and on towards 1.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) x[r][c] = 0.5 * (x[r][c] + inverseT[r][c]);
    }
    // A mirroring matrix ends with determinant -1, and negating all nine values makes it 1:
    // diag(-1, 1, 1) becomes diag(1, -1, -1), a half turn about x.
    if (det(x) < 0.0) {
        for (auto& row : x)
            for (double& v : row) v = -v;
    }
    return x;
}

} // namespace qirno_test
