/*
 * Turns one frame of parent-relative node transforms into world transforms and, for bones,
 * skinning transforms. The walk goes depth first from the model's root on an explicit stack, so a
 * parent's record in nodeTransform_ is written before its children read it. Overrides set on a
 * node replace or turn the frame's local transform before the parent is applied. The stack is
 * borrowed from the folder's shared state through a lease, which supplies a private one when the
 * shared one is taken.
 */
#include "qirno/animation/animation_player.hpp"
#include "qirno/animation/animation_state.hpp"

#include "qirno/math/dual_quaternion_product.hpp"

#include <cstring>

namespace {

// Holds the shared walk stack for one walk.
class StackLease {
public:
    // owner_ keeps what the flag said on arrival, so a nested lease does not clear the flag of the
    // outer one when it ends.
    explicit StackLease(qirno::detail::AnimationState& state) : state_(state), owner_(!state.animStackBusy) {
        if (owner_)
            state_.animStackBusy = true;
    }
    ~StackLease() {
        if (owner_)
            state_.animStackBusy = false;
    }
    // A copy would clear the busy flag a second time, possibly while another walk holds the stack.
    StackLease(const StackLease&) = delete;
    StackLease& operator=(const StackLease&) = delete;

    std::vector<qirno::detail::AnimStackEntry>& stack() { return owner_ ? state_.animStack : own_; }

private:
    qirno::detail::AnimationState& state_;
    bool owner_;
    std::vector<qirno::detail::AnimStackEntry> own_;
};

} // namespace

void QIRNO_AnimationPlayer::animate(const QIRNO_AnimationInstance& instance, double frameIndex) {
    if (instance.Animation)
        animate_frame_(*instance.Animation, frameIndex);
}

void QIRNO_AnimationPlayer::animate_frame_(const QIRNO_Animation& animation, double frameIndex) {
    const auto& list = animation.frames(QIRNO_FRAMES_PARENT);
    // Written as negated tests so that NaN returns here too; a valid index is truncated, so 12.7
    // reads frame 12.
    if (!list || !(frameIndex >= 0.0) || !(frameIndex < static_cast<double>(list->size())))
        return;
    // The member shares ownership of the frame, which keeps the reference taken below valid during
    // the walk.
    frame_ = (*list)[static_cast<std::size_t>(frameIndex)];
    if (!frame_)
        return;
    const std::vector<double>& frame = *frame_;
    const QIRNO_Model& model = *Model;
    const std::size_t nodeCount = model.NodeCount > 0 ? static_cast<std::size_t>(model.NodeCount) : 0;
    if (!model.RootNode || nodeCount == 0)
        return;
    // Grown before the raw pointer into it is taken below, since a resize would move the storage.
    if (nodeTransform_.size() < nodeCount * 8)
        nodeTransform_.resize(nodeCount * 8, 0.0);
    std::vector<double>& transforms = *transformArray_;
    if (transforms.size() < nodeCount * 8)
        transforms.resize(nodeCount * 8, 0.0);
    const std::vector<double>& offsets = model.offset_array();
    double* world = nodeTransform_.data();
    const bool anyOverride = overridesSet_ > 0;

    StackLease lease(qirno::detail::animation_state());
    auto& stack = lease.stack();
    if (stack.size() < nodeCount)
        stack.resize(nodeCount);
    stack[0] = {model.RootNode.get(), -1};
    if (auto parent = model.RootNode->Parent.lock())
        stack[0].parentOffset = static_cast<std::int64_t>(parent->Index) * 8;
    std::size_t top = 1;

    // At most nodeCount nodes are popped, so child links that form a loop still end.
    for (std::size_t step = 0; step < nodeCount && top > 0; ++step) {
        // A copy, because pushing the children reuses this slot and may move the whole stack.
        const qirno::detail::AnimStackEntry entry = stack[--top];
        const QIRNO_Node& node = *entry.node;
        const double index = node.Index;
        // a node outside the model's records is not posed; its children are
        std::int64_t offset = -1;
        // The frame must hold all 8 reals of the record: with 80 reals, index 9 passes (72 + 8 =
        // 80) and index 10 does not.
        if (index >= 0.0 && index < static_cast<double>(nodeCount) && index * 8 + 8 <= frame.size())
            offset = static_cast<std::int64_t>(index) * 8;
        const std::int64_t p = entry.parentOffset;
        if (offset >= 0) {
            const std::size_t o = static_cast<std::size_t>(offset);
            const std::size_t slot = o / 8;
            const QIRNO_Vec3* position = nullptr;
            const QIRNO_Quaternion* rotation = nullptr;
            const QIRNO_Quaternion* post = nullptr;
            // Only the position array's size is tested, so the three override arrays must keep the
            // same length.
            if (anyOverride && slot < nodePositionOverride_.size()) {
                position = nodePositionOverride_[slot].get();
                rotation = nodeRotationOverride_[slot].get();
                post = nodeRotationPost_[slot].get();
            }
            if (position == nullptr && rotation == nullptr && post == nullptr) {
                // Without a parent record the local transform already is the world transform.
                if (p < 0)
                    std::memcpy(world + o, frame.data() + o, 8 * sizeof(double));
                else
                    qirno::detail::dual_quaternion_product(frame.data() + o, world + p, world + o);
            } else {
                // Split into translation and rotation so that either can be overridden alone, the
                // other still coming from the frame.
                QIRNO_DualQuaternion local;
                local.FromArray(frame, static_cast<double>(o));
                const QIRNO_Vec3 translation = position != nullptr ? *position : local.GetTranslation();
                QIRNO_Quaternion turn = rotation != nullptr ? *rotation : local.GetRotation();
                // Combined with the rotation chosen above, whether override or frame, instead of
                // replacing it.
                if (post != nullptr)
                    turn = post->Mul(turn);
                QIRNO_DualQuaternion transform;
                transform.FromTranslationRotation(translation, turn);
                if (p >= 0) {
                    QIRNO_DualQuaternion parent;
                    parent.FromArray(nodeTransform_, static_cast<double>(p));
                    // Local first, parent second, the same order as the product in the path
                    // without overrides.
                    transform = transform.Mul(parent);
                }
                transform.ToArray(nodeTransform_, static_cast<double>(o));
                // The vector itself was handed to ToArray, so the pointer is taken again rather
                // than assumed unchanged.
                world = nodeTransform_.data();
            }
            if (node.IsBone && o + 8 <= offsets.size())
                qirno::detail::dual_quaternion_product(offsets.data() + o, world + o, transforms.data() + o);
        }
        // children in order, so that the last is walked first
        const std::int64_t childParent = offset >= 0 ? offset : -1;
        // Null children are counted too, so this is an upper bound on what the loop pushes.
        if (top + node.Children.size() > stack.size())
            stack.resize(top + node.Children.size());
        for (const auto& child : node.Children) {
            if (child)
                stack[top++] = {child.get(), childParent};
        }
    }
}
