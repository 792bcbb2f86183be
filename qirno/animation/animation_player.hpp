#pragma once

#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_instance.hpp"
#include "qirno/core/event_listener.hpp"
#include "qirno/math/dual_quaternion.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/model/model.hpp"

#include <limits>
#include <memory>
#include <vector>

// Plays animations on one model: a play list with an optional transition
// ahead of the requested animation, a clock in seconds, looping, events, and
// the pose of every node in two arrays of 8-real records (see get_transform).
// Made with std::make_shared; listeners called from update may play, change
// or destroy the player, and the update survives it.
//
// Events, raised with the animation as data (qirno_animation_event_data):
// "qirno_ev_animation_change", "qirno_ev_animation_loop",
// "qirno_ev_animation_end" and the names in the animations' event lists.
class QIRNO_AnimationPlayer : public QIRNO_Class,
                              public QIRNO_IEventListenerOf<QIRNO_AnimationPlayer>,
                              public std::enable_shared_from_this<QIRNO_AnimationPlayer> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AnimationPlayer";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    static constexpr const char* EventChange = "qirno_ev_animation_change";
    static constexpr const char* EventLoop = "qirno_ev_animation_loop";
    static constexpr const char* EventEnd = "qirno_ev_animation_end";

    // The model must be given; it may still be loading.
    explicit QIRNO_AnimationPlayer(std::shared_ptr<QIRNO_Model> model, bool paused = false);

    std::shared_ptr<QIRNO_Model> Model;
    // The animation last requested by play; none once it ended unlooped.
    std::shared_ptr<QIRNO_Animation> Animation;
    bool AnimationLoops = false;
    bool Paused = false;
    // Seconds into the head entry.
    double Time = 0;
    // Update passes skipped between two computed poses; +infinity poses once.
    double Frameskip = 0;
    double PlaybackSpeed = 1;

    // Requests the animation from its start, after a blend from the last
    // pose when the transition times allow one. An empty animation throws a
    // QIRNO_Exception. Returns this player.
    QIRNO_AnimationPlayer& play(std::shared_ptr<QIRNO_Animation> animation, bool loop = false);
    // play, only when the animation is not the one requested last.
    QIRNO_AnimationPlayer& change(std::shared_ptr<QIRNO_Animation> animation, bool loop = false);
    // Advances the clock by deltaTime microseconds (times PlaybackSpeed),
    // moves through the play list, raises events and computes the pose.
    QIRNO_AnimationPlayer& update(double deltaTime);

    // The transform array itself, rewritten in place by every computed pose:
    // for node index i the 8 reals at 8i, the skinning transform (world x
    // offset) of a bone, the world transform of any other node. At least 128
    // records long; it grows with the model and never shrinks.
    const std::shared_ptr<std::vector<double>>& get_transform() const { return transformArray_; }
    // The node's world-space transform from the last computed pose (zeros
    // before the first). An index outside the array throws
    // QIRNO_OutOfRangeException.
    QIRNO_DualQuaternion get_node_transform(double index) const;
    // The node's transform relative to its parent in the frame the last
    // parent-space pose used; the identity before any.
    QIRNO_DualQuaternion get_node_transform_from_frame(double index) const;

    // Per-node overrides, read at every computed pose; the objects are kept,
    // not copied, so a later change to them shows at the next pose. Null
    // clears. Indices from 0 up to the larger of 128 and the model's node
    // count are accepted; any other throws QIRNO_OutOfRangeException.
    QIRNO_AnimationPlayer& set_node_position(double index, std::shared_ptr<QIRNO_Vec3> position = nullptr);
    QIRNO_AnimationPlayer& set_node_rotation(double index, std::shared_ptr<QIRNO_Quaternion> rotation = nullptr);
    QIRNO_AnimationPlayer& set_node_rotation_post(double index, std::shared_ptr<QIRNO_Quaternion> rotation = nullptr);

    // Draws the model at once in the current pose: the transform array is
    // the bone transforms of its skinned meshes and the node transforms of
    // the others, under the world matrix current at the call. Null
    // materials take the model's own. Returns this player.
    QIRNO_AnimationPlayer& submit(const std::vector<std::shared_ptr<QIRNO_Material>>* materials = nullptr);
    // Records the model's draws into its materials' render queues with the
    // world matrix current at the call. The records keep the transform array
    // itself, so a replay draws whatever pose it holds by then.
    QIRNO_AnimationPlayer& render(const std::vector<std::shared_ptr<QIRNO_Material>>* materials = nullptr);

    // Releases the listeners and the play list and drops the overrides.
    void destroy() override;

    // ---- read-only views for the owner and tests
    const std::vector<std::shared_ptr<QIRNO_AnimationInstance>>& animations() const { return animations_; }
    const std::shared_ptr<QIRNO_AnimationInstance>& animation_instance_last() const { return animationInstanceLast_; }
    const std::vector<double>& node_transform() const { return nodeTransform_; }
    double frameskip_current() const { return frameskipCurrent_; }

    // The parent-space pose of the instance's animation at a frame into both
    // arrays: every node's world transform, and world x offset for the
    // bones, with the overrides applied. A frame index outside the parent
    // frames does nothing; nodes whose records are missing are skipped.
    void animate(const QIRNO_AnimationInstance& instance, double frameIndex);

private:
    void animate_frame_(const QIRNO_Animation& animation, double frameIndex);
    void pose_(const QIRNO_Animation& animation, double frameIndex, std::size_t nodeSize, std::size_t boneSize);
    void ensure_override_size_(double index);
    template <class T>
    void set_override_(std::vector<std::shared_ptr<T>>& slots, double index, std::shared_ptr<T> value);

    std::vector<std::shared_ptr<QIRNO_AnimationInstance>> animations_;
    std::shared_ptr<QIRNO_Animation> animationLast_;
    std::shared_ptr<QIRNO_AnimationInstance> animationInstanceLast_;
    std::vector<std::shared_ptr<QIRNO_Vec3>> nodePositionOverride_;
    std::vector<std::shared_ptr<QIRNO_Quaternion>> nodeRotationOverride_;
    std::vector<std::shared_ptr<QIRNO_Quaternion>> nodeRotationPost_;
    // Overrides set and not cleared, so a pose without any skips the lookups.
    std::size_t overridesSet_ = 0;
    std::shared_ptr<const QIRNO_AnimationFrame> frame_;
    double frameskipCurrent_ = 0;
    std::vector<double> nodeTransform_;
    std::shared_ptr<std::vector<double>> transformArray_;
    bool destroyed_ = false;
};
