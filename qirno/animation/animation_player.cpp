/*
 * Turns play requests into a play list, keeps the per-node overrides and reads single node
 * transforms out of the pose data. play puts an optional transition ahead of the requested
 * animation, blending from the last played entry at its last frame index. The override setters
 * share one path that checks the index, grows the slot lists together and keeps overridesSet_
 * equal to the number of filled slots.
 */
#include "qirno/animation/animation_player.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/math.hpp"
#include "engine/core/value.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Room for 128 nodes, as the shaders' bone uniform has.
constexpr std::size_t initial_nodes = 128;

} // namespace

QIRNO_AnimationPlayer::QIRNO_AnimationPlayer(std::shared_ptr<QIRNO_Model> model, bool paused)
    : Model(std::move(model)), Paused(paused), nodePositionOverride_(initial_nodes),
      nodeRotationOverride_(initial_nodes), nodeRotationPost_(initial_nodes), nodeTransform_(initial_nodes * 8, 0.0),
      transformArray_(std::make_shared<std::vector<double>>(initial_nodes * 8, 0.0)) {
    inherit_(ClassRecord_);
    implement(QIRNO_IEventListener::Interface);
    if (!Model)
        throw QIRNO_Exception("An animation player needs a model!");
}

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::play(std::shared_ptr<QIRNO_Animation> animation, bool loop) {
    if (!animation)
        throw QIRNO_Exception("Cannot play an undefined animation!");
    // Set before the event, so that the check after it can tell whether a listener replaced the
    // request.
    Animation = animation;
    AnimationLoops = loop;
    if (animation != animationLast_) {
        // recorded before the event, so a listener that plays the same
        // animation again raises no second change
        animationLast_ = animation;
        trigger_event(EventChange, qirno_animation_event_data(animation));
        // a listener that played another animation made the later request,
        // which stands
        if (destroyed_ || Animation != animation)
            return *this;
    }
    Time = 0;
    animations_.clear();
    const auto last = animationInstanceLast_;
    // With a TransitionOut of 0 and a TransitionIn of 0.1 the sum is 0.1 and a blend is tried.
    // Without a last entry the animation starts at once.
    if (last && last->Animation && gm::real_gt(last->Animation->TransitionOut + animation->TransitionIn, 0.0)) {
        // A null transition is left out, and the requested animation then heads the list.
        if (auto transition = last->Animation->create_transition(last->animationTime_, *animation, 0.0))
            animations_.push_back(std::make_shared<QIRNO_AnimationInstance>(std::move(transition)));
    }
    auto entry = std::make_shared<QIRNO_AnimationInstance>(std::move(animation));
    // Reads the member, not the parameter: a listener that played the same animation again with
    // another loop value has changed it, and that later choice holds.
    entry->Loop = AnimationLoops;
    animations_.push_back(std::move(entry));
    return *this;
}

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::change(std::shared_ptr<QIRNO_Animation> animation, bool loop) {
    // Null passes quietly only while Animation is null too; otherwise play throws.
    if (animation != Animation)
        play(std::move(animation), loop);
    return *this;
}

QIRNO_DualQuaternion QIRNO_AnimationPlayer::get_node_transform(double index) const {
    QIRNO_DualQuaternion dq;
    // Node 3 starts at real 24.
    dq.FromArray(nodeTransform_, index * 8);
    return dq;
}

QIRNO_DualQuaternion QIRNO_AnimationPlayer::get_node_transform_from_frame(double index) const {
    QIRNO_DualQuaternion dq;
    if (frame_)
        dq.FromArray(*frame_, index * 8);
    return dq;
}

void QIRNO_AnimationPlayer::ensure_override_size_(double index) {
    const double nodes = Model ? static_cast<double>(Model->NodeCount) : 0.0;
    const double limit = std::max(static_cast<double>(initial_nodes), nodes);
    // The negated comparisons also refuse NaN. A model of 40 nodes still accepts 0 to 127, one of
    // 200 accepts 0 to 199.
    if (!(index >= 0.0) || !(index < limit)) {
        throw QIRNO_OutOfRangeException("Node index " + gm::string(index) + " is out of range 0 to " +
                                        gm::string(limit - 1) + "!");
    }
    // grown only to the index set, so a model that claims many nodes costs
    // nothing until they are used
    const auto size = static_cast<std::size_t>(index) + 1;
    // One size stands for all three lists, since they are resized and cleared together.
    if (nodePositionOverride_.size() < size) {
        nodePositionOverride_.resize(size);
        nodeRotationOverride_.resize(size);
        nodeRotationPost_.resize(size);
    }
}

template <class T>
void QIRNO_AnimationPlayer::set_override_(std::vector<std::shared_ptr<T>>& slots, double index,
                                          std::shared_ptr<T> value) {
    // Must come before the slot reference is taken, as growing the list could leave that reference
    // dangling.
    ensure_override_size_(index);
    auto& slot = slots[static_cast<std::size_t>(index)];
    // Only a change between empty and filled moves the count; replacing one object by another
    // leaves it.
    if (slot && !value)
        --overridesSet_;
    else if (!slot && value)
        ++overridesSet_;
    slot = std::move(value);
}

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::set_node_position(double index, std::shared_ptr<QIRNO_Vec3> position) {
    set_override_(nodePositionOverride_, index, std::move(position));
    return *this;
}

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::set_node_rotation(double index,
                                                                std::shared_ptr<QIRNO_Quaternion> rotation) {
    set_override_(nodeRotationOverride_, index, std::move(rotation));
    return *this;
}

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::set_node_rotation_post(double index,
                                                                     std::shared_ptr<QIRNO_Quaternion> rotation) {
    set_override_(nodeRotationPost_, index, std::move(rotation));
    return *this;
}

void QIRNO_AnimationPlayer::destroy() {
    QIRNO_Class::destroy();
    animations_.clear();
    nodePositionOverride_.clear();
    nodeRotationOverride_.clear();
    nodeRotationPost_.clear();
    overridesSet_ = 0;
    // Lets a play call whose change listener destroyed the player return without refilling the
    // list.
    destroyed_ = true;
}
