#include "tools/converter/scene_to_animations.hpp"

#include "tools/converter/conversion_limits.hpp"

#include "qirno/animation/animation_spaces.hpp"
#include "qirno/math/dual_quaternion.hpp"

#include <assimp/scene.h>

#include <cmath>
#include <map>

namespace qirno_converter {

namespace {

// The key pair around `time` (in ticks): the index of the last key at or
// before it, clamped to the keys there are.
template <class Key>
unsigned key_before(const Key* keys, unsigned count, double time) {
    unsigned i = 0;
    while (i + 1 < count && keys[i + 1].mTime <= time) ++i;
    return i;
}

aiVector3D position_at(const aiNodeAnim& channel, double time) {
    const unsigned n = channel.mNumPositionKeys;
    const unsigned i = key_before(channel.mPositionKeys, n, time);
    if (i + 1 >= n || time <= channel.mPositionKeys[i].mTime)
        return channel.mPositionKeys[i].mValue;
    const auto& a = channel.mPositionKeys[i];
    const auto& b = channel.mPositionKeys[i + 1];
    const float t = float((time - a.mTime) / (b.mTime - a.mTime));
    return a.mValue + (b.mValue - a.mValue) * t;
}

aiQuaternion rotation_at(const aiNodeAnim& channel, double time) {
    const unsigned n = channel.mNumRotationKeys;
    const unsigned i = key_before(channel.mRotationKeys, n, time);
    if (i + 1 >= n || time <= channel.mRotationKeys[i].mTime)
        return channel.mRotationKeys[i].mValue;
    const auto& a = channel.mRotationKeys[i];
    const auto& b = channel.mRotationKeys[i + 1];
    aiQuaternion out;
    aiQuaternion::Interpolate(out, a.mValue, b.mValue, float((time - a.mTime) / (b.mTime - a.mTime)));
    return out.Normalize();
}

void write_rigid(const aiVector3D& position, const aiQuaternion& rotation, std::vector<double>& frame, double index) {
    QIRNO_DualQuaternion dq;
    dq.FromTranslationRotation(QIRNO_Vec3(position.x, position.y, position.z),
                               QIRNO_Quaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    dq.ToArray(frame, index * 8);
}

// True when every key of the channel equals the node's rest transform.
bool never_moves(const aiNodeAnim& channel, const aiVector3D& restPosition, const aiQuaternion& restRotation) {
    for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
        if (!channel.mPositionKeys[k].mValue.Equal(restPosition, 1e-6f))
            return false;
    }
    for (unsigned k = 0; k < channel.mNumRotationKeys; ++k) {
        const aiQuaternion& q = channel.mRotationKeys[k].mValue;
        const float dot = q.x * restRotation.x + q.y * restRotation.y + q.z * restRotation.z + q.w * restRotation.w;
        if (std::fabs(dot) < 1.0f - 1e-6f)
            return false;
    }
    return true;
}

void collect(const aiNode* node, std::vector<const aiNode*>& out) {
    out.push_back(node);
    for (unsigned i = 0; i < node->mNumChildren; ++i) collect(node->mChildren[i], out);
}

} // namespace

std::vector<NamedAnimation> scene_to_animations(const aiScene& scene, const QIRNO_Model& model,
                                                const ConverterOptions& options) {
    std::vector<NamedAnimation> result;
    if (scene.mRootNode == nullptr || scene.mNumAnimations == 0)
        return result;

    // the scene's nodes with their indices in the model, matched by name
    std::vector<const aiNode*> nodes;
    collect(scene.mRootNode, nodes);
    std::map<std::string, double> indexByName;
    std::vector<std::shared_ptr<QIRNO_Node>> stack = {model.RootNode};
    while (!stack.empty()) {
        const auto node = stack.back();
        stack.pop_back();
        indexByName.emplace(node->Name, node->Index);
        for (const auto& child : node->Children) stack.push_back(child);
    }

    const double rate = options.sampling_rate;
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation& source = *scene.mAnimations[a];
        const double ticksPerSecond = source.mTicksPerSecond > 0 ? source.mTicksPerSecond : 25.0;
        const double seconds = source.mDuration / ticksPerSecond;
        const auto frameCount =
            animation_frame_count(source.mName.C_Str(), seconds, rate, std::size_t(model.NodeCount));

        std::map<std::string, const aiNodeAnim*> channels;
        for (unsigned c = 0; c < source.mNumChannels; ++c) {
            const aiNodeAnim* channel = source.mChannels[c];
            if (channel->mNumPositionKeys == 0 || channel->mNumRotationKeys == 0)
                continue;
            channels.emplace(channel->mNodeName.C_Str(), channel);
        }

        // the rest pose of every node, and which channels count
        std::vector<double> rest(std::size_t(model.NodeCount) * 8, 0.0);
        std::vector<std::pair<double, const aiNodeAnim*>> animated;
        for (const aiNode* node : nodes) {
            const auto found = indexByName.find(node->mName.C_Str());
            if (found == indexByName.end())
                continue;
            aiVector3D scaling, position;
            aiQuaternion rotation;
            node->mTransformation.Decompose(scaling, rotation, position);
            write_rigid(position, rotation, rest, found->second);
            const auto channel = channels.find(node->mName.C_Str());
            if (channel == channels.end())
                continue;
            if (options.optimize_animations >= 2 && never_moves(*channel->second, position, rotation))
                continue;
            animated.emplace_back(found->second, channel->second);
        }

        auto animation = std::make_shared<QIRNO_Animation>();
        animation->Duration = double(frameCount);
        animation->TicsPerSecond = rate;
        animation->set_spaces(QIRNO_FRAMES_PARENT);
        animation->set_model_counts(double(model.NodeCount), double(model.BoneCount));
        auto& frames = *animation->frames(QIRNO_FRAMES_PARENT);
        for (std::size_t f = 0; f < frameCount; ++f) {
            const double ticks = std::min(double(f) / rate * ticksPerSecond, source.mDuration);
            auto frame = std::make_shared<QIRNO_AnimationFrame>(rest);
            for (const auto& [index, channel] : animated)
                write_rigid(position_at(*channel, ticks), rotation_at(*channel, ticks), *frame, index);
            frames.push_back(frame);
        }
        animation->IsLoaded = true;
        result.push_back({source.mName.C_Str(), animation});
    }
    return result;
}

} // namespace qirno_converter
