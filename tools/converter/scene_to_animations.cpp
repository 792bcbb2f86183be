/*
 * Samples the scene's animations into rigid frames for the model's nodes at a fixed rate. The
 * constructor pairs the two node lists, prepares a table entry per node and plans the animations
 * it keeps; file_bytes and sample then work from that plan by index. For each frame, sample blends
 * the keys into local transforms, accumulates them down the tree, takes out the scale that the
 * vertices already carry and stores each pose relative to its parent. The tables are indexed by a
 * node's position in the lists, so both lists must keep one order.
 */
#include "tools/converter/scene_to_animations.hpp"

#include "tools/converter/affine.hpp"
#include "tools/converter/scene_nodes.hpp"
#include "tools/converter/warnings.hpp"
#include "tools/converter/conversion_limits.hpp"

#include "qirno/animation/animation_spaces.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/math/dual_quaternion.hpp"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace qirno_converter {

namespace {

// The value of a channel's keys at `time` (in ticks): `rest` without keys,
// the first or last key outside them, else the two keys around it blended
// by `blend` (value, value, fraction).
template <class Key, class Value, class Blend>
Value key_value_at(const Key* keys, unsigned count, double time, const Value& rest, const Blend& blend) {
    if (count == 0)
        return rest;
    // The keys must be sorted by time. This finds the first key later than `time`: with keys at 0,
    // 10 and 20 and a time of 15 it is the third, so i is 1 and the blend runs from key 1 to key 2
    // at 0.5.
    const Key* after = std::upper_bound(keys, keys + count, time, [](double t, const Key& k) { return t < k.mTime; });
    const unsigned i = after == keys ? 0 : unsigned(after - keys) - 1;
    // Taken before the first key, from the last one on, and exactly on a key. Past this point the
    // next key is strictly later than `time`, so the division below has no zero divisor, even
    // where keys share a time.
    if (i + 1 >= count || time <= keys[i].mTime)
        return keys[i].mValue;
    const auto& a = keys[i];
    const auto& b = keys[i + 1];
    return blend(a.mValue, b.mValue, float((time - a.mTime) / (b.mTime - a.mTime)));
}

aiVector3D vector_at(const aiVectorKey* keys, unsigned count, double time, const aiVector3D& rest) {
    return key_value_at(keys, count, time, rest,
                        [](const aiVector3D& a, const aiVector3D& b, float t) { return a + (b - a) * t; });
}

aiQuaternion rotation_at(const aiQuatKey* keys, unsigned count, double time, const aiQuaternion& rest) {
    return key_value_at(keys, count, time, rest, [](const aiQuaternion& a, const aiQuaternion& b, float t) {
        aiQuaternion out;
        aiQuaternion::Interpolate(out, a, b, t);
        return out.Normalize();
    });
}

// A node's rest transform in parts, as its channel's keys give them.
struct Parts {
    aiVector3D scaling, position;
    aiQuaternion rotation;
};

// The parts stand in for a kind of key that a channel lacks, and never_moves compares keys with
// them. A node without a channel uses its matrix itself, which may hold a shear that these parts
// cannot.
Parts parts_of(const aiMatrix4x4& m) {
    Parts p;
    m.Decompose(p.scaling, p.rotation, p.position);
    return p;
}

// Translation * rotation * scaling, in double precision.
Affine compose(const aiVector3D& position, const aiQuaternion& rotation, const aiVector3D& scaling) {
    double x = rotation.x, y = rotation.y, z = rotation.z, w = rotation.w;
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length > 0.0) {
        x /= length, y /= length, z /= length, w /= length;
    } else {
        // A quaternion of zero length is read as no rotation, since it cannot be normalized.
        x = y = z = 0, w = 1;
    }
    const Mat3d r = {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                      {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                      {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
    Affine a;
    // Each scale factor multiplies a column, so the scaling acts along the node's own axes before
    // the rotation turns them.
    for (int row = 0; row < 3; ++row) a.m[row] = {r[row][0] * scaling.x, r[row][1] * scaling.y, r[row][2] * scaling.z};
    a.t = {position.x, position.y, position.z};
    return a;
}

Affine local_at(const aiNodeAnim& channel, const Parts& rest, double time) {
    // Each kind of key is looked up on its own, because their counts and times may differ within
    // one channel.
    return compose(vector_at(channel.mPositionKeys, channel.mNumPositionKeys, time, rest.position),
                   rotation_at(channel.mRotationKeys, channel.mNumRotationKeys, time, rest.rotation),
                   vector_at(channel.mScalingKeys, channel.mNumScalingKeys, time, rest.scaling));
}

// True when every key of the channel equals the node's rest transform.
bool never_moves(const aiNodeAnim& channel, const Parts& rest) {
    // A kind without keys passes its loop, so a channel with no keys at all counts as unmoving.
    for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
        if (!channel.mPositionKeys[k].mValue.Equal(rest.position, 1e-6f))
            return false;
    }
    for (unsigned k = 0; k < channel.mNumScalingKeys; ++k) {
        if (!channel.mScalingKeys[k].mValue.Equal(rest.scaling, 1e-6f))
            return false;
    }
    for (unsigned k = 0; k < channel.mNumRotationKeys; ++k) {
        const aiQuaternion& q = channel.mRotationKeys[k].mValue;
        const aiQuaternion& r = rest.rotation;
        const float dot = q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w;
        // q and -q are the same rotation, so only the size of the dot product counts. For unit
        // quaternions it is the cosine of half the angle between them, which puts the tolerance at
        // about 0.16 degrees.
        if (std::fabs(dot) < 1.0f - 1e-6f)
            return false;
    }
    return true;
}

// The model's nodes in the order scene_nodes lists the scene's: each
// before its children, the children in order.
std::vector<const QIRNO_Node*> model_nodes(const QIRNO_Model& model) {
    // The walk must match that of scene_nodes. A different order of children here would pair nodes
    // wrongly, and the constructor's check of the counts would not notice.
    std::vector<const QIRNO_Node*> out;
    std::vector<const QIRNO_Node*> stack;
    if (model.RootNode)
        stack.push_back(model.RootNode.get());
    while (!stack.empty()) {
        const QIRNO_Node* node = stack.back();
        stack.pop_back();
        out.push_back(node);
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            stack.push_back(child->get());
    }
    return out;
}

// Warns of an animation's mesh channels, which a model file cannot hold;
// true when the animation has nothing else.
bool only_morphs(const aiAnimation& source) {
    std::vector<std::string> meshes;
    for (unsigned c = 0; c < source.mNumMeshChannels; ++c) meshes.push_back(source.mMeshChannels[c]->mName.C_Str());
    for (unsigned c = 0; c < source.mNumMorphMeshChannels; ++c)
        meshes.push_back(source.mMorphMeshChannels[c]->mName.C_Str());
    // An animation without channels of any kind also returns here, and is kept and sampled at
    // rest.
    if (meshes.empty())
        return false;
    std::string names;
    for (const std::string& name : meshes) names += (names.empty() ? "\"" : ", \"") + name + "\"";
    const bool nothingElse = source.mNumChannels == 0;
    warn("animation \"" + std::string(source.mName.C_Str()) + "\" changes mesh shapes (of " + names +
         "), which a model file cannot hold; " +
         (nothingElse ? "the animation is left out" : "the shapes stay at rest"));
    return nothingElse;
}

} // namespace

// Holds pointers into the scene and the model given to the constructor, so the nodes of both must
// outlive the sampling.
struct SceneAnimations::Nodes {
    // the scene's nodes beside the model's, made from them in the same order
    std::vector<SceneNode> scene;
    std::vector<const QIRNO_Node*> model;
    std::vector<Parts> rest;
    // The inverse of each node's baked rest part. For a node scaled by 2 at rest it is a scale of
    // 0.5, which turns an animated global of rotation times 2 back into the rotation alone.
    std::vector<Mat3d> unbake;
    // Nodes with meshes or that are bones; for the others a changed scale raises no warning.
    std::vector<bool> drawn;
};

SceneAnimations::SceneAnimations(const aiScene& scene, const QIRNO_Model& model, const ConverterOptions& options)
    : model_(model), rate_(options.sampling_rate), optimizeAnimations_(options.optimize_animations) {
    // The node tables stay unset here; with no animation planned, sample has no valid index to
    // reach them by.
    if (scene.mRootNode == nullptr || scene.mNumAnimations == 0)
        return;

    auto nodes = std::make_unique<Nodes>();
    nodes->scene = scene_nodes(scene);
    nodes->model = model_nodes(model);
    // The loops below index both lists by one counter, so lists of unequal length must stop here.
    if (nodes->model.size() != nodes->scene.size())
        throw QIRNO_Exception("The model has " + std::to_string(nodes->model.size()) + " nodes, the scene " +
                              std::to_string(nodes->scene.size()) + "!");
    const std::size_t count = nodes->scene.size();
    nodes->rest.resize(count);
    nodes->unbake.assign(count, identity3);
    nodes->drawn.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        nodes->rest[k] = parts_of(nodes->scene[k].node->mTransformation);
        // A rest part without an inverse, such as a zero scale, gets the identity, so nothing is
        // taken out of that node's transform.
        if (!invert(nodes->scene[k].rest, nodes->unbake[k]))
            nodes->unbake[k] = identity3;
        nodes->drawn[k] = nodes->scene[k].node->mNumMeshes > 0 || nodes->model[k]->IsBone;
    }
    nodes_ = std::move(nodes);

    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation& source = *scene.mAnimations[a];
        if (only_morphs(source))
            continue;
        // A rate of zero or less is replaced by 25, so that a duration of 50 ticks lasts 2
        // seconds.
        const double ticksPerSecond = source.mTicksPerSecond > 0 ? source.mTicksPerSecond : 25.0;
        const double seconds = source.mDuration / ticksPerSecond;
        const std::string name = source.mName.C_Str();
        // The count is settled once, so file_bytes can tell the size before a frame is sampled and
        // both agree on it.
        const auto frameCount = animation_frame_count(name, seconds, rate_, std::size_t(model.NodeCount));
        planned_.push_back({&source, name, ticksPerSecond, frameCount});
    }
}

SceneAnimations::~SceneAnimations() = default;

std::size_t SceneAnimations::file_bytes(std::size_t index) const {
    // The index counts planned animations, not the scene's: if the second of three is left out,
    // index 1 is the third.
    return animation_file_bytes(planned_[index].frameCount, std::size_t(model_.NodeCount));
}

NamedAnimation SceneAnimations::sample(std::size_t index) const {
    const Planned& planned = planned_[index];
    const aiAnimation& source = *planned.source;
    const Nodes& nodes = *nodes_;
    const std::size_t count = nodes.scene.size();

    // a channel moves the first node of its name, as the scene's own
    // lookup by name finds it; a later node of that name stays at rest
    std::map<std::string, const aiNodeAnim*> channels;
    // emplace keeps the first channel when several name the same node.
    for (unsigned c = 0; c < source.mNumChannels; ++c)
        channels.emplace(source.mChannels[c]->mNodeName.C_Str(), source.mChannels[c]);
    std::vector<const aiNodeAnim*> channelOf(count, nullptr);
    std::set<std::string> seen;
    for (std::size_t k = 0; k < count; ++k) {
        const std::string name = nodes.scene[k].node->mName.C_Str();
        if (!seen.insert(name).second)
            continue;
        const auto channel = channels.find(name);
        if (channel == channels.end())
            continue;
        // The name is already in `seen`, so dropping this channel does not hand it to a later node
        // of the same name.
        if (optimizeAnimations_ >= 2 && never_moves(*channel->second, nodes.rest[k]))
            continue;
        channelOf[k] = channel->second;
    }

    auto animation = std::make_shared<QIRNO_Animation>();
    // The duration is in frames and the rate in frames per second: 60 frames at 30 last 2 seconds.
    animation->Duration = double(planned.frameCount);
    animation->TicsPerSecond = rate_;
    animation->set_spaces(QIRNO_FRAMES_PARENT);
    animation->set_model_counts(double(model_.NodeCount), double(model_.BoneCount));
    auto& frames = *animation->frames(QIRNO_FRAMES_PARENT);
    frames.reserve(planned.frameCount);
    std::vector<Affine> global(count);
    std::vector<Affine> pose(count);
    std::vector<bool> warned(count, false);
    for (std::size_t f = 0; f < planned.frameCount; ++f) {
        // At a rate of 30 and 25 ticks per second, frame 45 is 1.5 seconds in, at tick 37.5. A
        // frame that would fall past the end takes the pose at the end.
        const double ticks = std::min(double(f) / rate_ * planned.ticksPerSecond, source.mDuration);
        auto frame = std::make_shared<QIRNO_AnimationFrame>(std::size_t(model_.NodeCount) * 8, 0.0);
        for (std::size_t k = 0; k < count; ++k) {
            const Affine local = channelOf[k] ? local_at(*channelOf[k], nodes.rest[k], ticks)
                                              : affine_from(nodes.scene[k].node->mTransformation);
            const int parent = nodes.scene[k].parent;
            // The scale stays in this product, so that an animated parent's scale still moves its
            // children; it is taken out only for the pose.
            global[k] = parent < 0 ? local : global[std::size_t(parent)] * local;
            // what remains once the baked scale is out should be a rotation
            const Mat3d turn = global[k].m * nodes.unbake[k];
            // The flag limits the warning to one per node and animation instead of one per frame.
            if (nodes.drawn[k] && !warned[k] && !is_rotation(turn, 1e-4)) {
                warned[k] = true;
                warn("node \"" + std::string(nodes.scene[k].node->mName.C_Str()) +
                     "\" changes its scale in animation \"" + planned.name +
                     "\" (a non-uniform scale under an animated rotation, or scaling keys away from its rest "
                     "scale), which rigid frames cannot hold; its vertices keep the rest scale");
            }
            // The split drops any scale or shear still left. The translation is taken from the
            // global transform unchanged, as the baked part is a 3 by 3 matrix and holds none.
            pose[k] = {split_rigid(turn).rotation, global[k].t};
            Affine inParent = pose[k];
            if (parent >= 0) {
                Affine unparent;
                invert(pose[std::size_t(parent)], unparent);
                // Relative to the parent's rigid pose rather than its global transform, so that
                // multiplying the frames down the tree gives these poses back. Without rotation, a
                // parent at x 10 and a child at x 12 store 2.
                inParent = unparent * pose[k];
            }
            // The place comes from the model node's own Index, not from k, with eight reals a
            // node: Index 3 fills 24 to 31.
            to_dual_quaternion(inParent.m, inParent.t).ToArray(*frame, nodes.model[k]->Index * 8);
        }
        frames.push_back(frame);
    }
    animation->IsLoaded = true;
    return {planned.name, animation};
}

} // namespace qirno_converter
