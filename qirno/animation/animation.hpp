#pragma once

#include "qirno/animation/animation_spaces.hpp"
#include "qirno/resources/resource.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/value.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One frame of one space: 8 reals per node (or bone) index, a dual
// quaternion each (real X, Y, Z, W, then dual X, Y, Z, W). Shared, so that a
// player can keep the frame it last posed from without copying it.
using QIRNO_AnimationFrame = std::vector<double>;
using QIRNO_AnimationFrameList = std::vector<std::shared_ptr<const QIRNO_AnimationFrame>>;

// A named event at a frame (in the units of get_animation_time).
struct QIRNO_AnimationEvent {
    double Frame = 0;
    std::string Name;
    // True for events read from a file: a later read replaces them, while
    // events added in code stay.
    bool FromFile = false;
};

// A skeletal animation resource: a model's node tree sampled at TicsPerSecond
// frames per second, in up to three spaces, with named events at frames and
// the transition times the player blends with. Made with std::make_shared.
class QIRNO_Animation : public QIRNO_Resource {
public:
    static constexpr const char* ClassName_ = "QIRNO_Animation";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Resource::ClassRecord_};

    // An empty animation, not loaded.
    QIRNO_Animation();
    // Loads `file` at once (checking its SHA-1 when given); throws what
    // from_file throws.
    static std::shared_ptr<QIRNO_Animation> from_path(const std::string& file,
                                                      const std::optional<std::string>& sha1 = std::nullopt);

    int VersionMajor = 3;
    int VersionMinor = 4;
    // Length in frames; frames 0 to frame_count() - 1 are stored.
    double Duration = 0;
    double TicsPerSecond = 0;
    // Seconds of blending into this animation, and out of it.
    double TransitionIn = 0.1;
    double TransitionOut = 0;

    // The space flags (QIRNO_FRAMES_*); other bits are kept and written back.
    int spaces() const { return spaces_; }
    void set_spaces(int spaces) { spaces_ = spaces; }
    // The node and bone counts of the model the frames were made for.
    double model_node_count() const { return modelNodeCount_; }
    double model_bone_count() const { return modelBoneCount_; }
    void set_model_counts(double nodes, double bones) {
        modelNodeCount_ = nodes;
        modelBoneCount_ = bones;
    }
    // The frames of one space (QIRNO_FRAMES_PARENT, _WORLD or _BONE); none
    // after a read of a record without that space, empty in a new animation.
    // Any other flag throws QIRNO_Exception.
    std::optional<QIRNO_AnimationFrameList>& frames(int space);
    const std::optional<QIRNO_AnimationFrameList>& frames(int space) const;
    // The stored frame count: Duration truncated, none below 1.
    std::size_t frame_count() const;

    // The events in the order they were added (a read appends the file's).
    const std::vector<QIRNO_AnimationEvent>& events() const { return events_; }
    // True for the animations create_transition makes.
    bool is_transition() const { return isTransition_; }

    // Appends an event; returns this animation.
    QIRNO_Animation& add_event(double frame, const std::string& name);
    bool supports_attachments() const { return (spaces_ & (QIRNO_FRAMES_PARENT | QIRNO_FRAMES_WORLD)) != 0; }
    bool supports_bone_transform() const { return (spaces_ & QIRNO_FRAMES_PARENT) != 0; }
    bool supports_transitions() const { return (spaces_ & (QIRNO_FRAMES_PARENT | QIRNO_FRAMES_WORLD)) != 0; }
    // The frame shown at `seconds`: seconds x TicsPerSecond rounded half to
    // even; not finite or beyond 64 bits gives 0. Not clamped.
    double get_animation_time(double seconds) const;

    // Reads an animation record at the buffer's position and leaves it just
    // past the record. Every count and length is checked against the bytes
    // left before anything is allocated, the duration must be finite and not
    // negative, the rate finite, at most 1000 and above 0 when there are
    // frames, and every frame value finite; any fault throws a QIRNO_Exception
    // naming it, and leaves the animation as it was (its version numbers
    // too) and the position unchanged.
    // Events read before from a file are replaced; events added in code stay
    // ahead of the file's.
    QIRNO_Resource& from_buffer(gm::Buffer buffer) override;
    // Writes the animation record at the buffer's position. A record with
    // events, or of minor version 4, carries the event block and is written,
    // and from then on labelled, as version 3.4; older records without events
    // keep their version and end after the frames. Frames that do not match
    // the flags and counts throw a QIRNO_Exception before anything is written.
    QIRNO_Resource& to_buffer(gm::Buffer buffer) override;

    // A new transition animation blending this animation's pose at frame
    // `timeFrom` into `animTo`'s at `timeTo` (fractions dropped), over
    // TransitionOut + animTo.TransitionIn seconds at this animation's rate.
    // Null when the two cannot be blended: neither parent nor world frames
    // here, flags that differ, or a frame index outside a frame list.
    std::shared_ptr<QIRNO_Animation> create_transition(double timeFrom, const QIRNO_Animation& animTo,
                                                       double timeTo) const;

private:
    int spaces_ = 0;
    double modelNodeCount_ = 0;
    double modelBoneCount_ = 0;
    std::optional<QIRNO_AnimationFrameList> framesParent_{QIRNO_AnimationFrameList{}};
    std::optional<QIRNO_AnimationFrameList> framesWorld_{QIRNO_AnimationFrameList{}};
    std::optional<QIRNO_AnimationFrameList> framesBone_{QIRNO_AnimationFrameList{}};
    bool isTransition_ = false;
    std::vector<QIRNO_AnimationEvent> events_;
};

// The animation an event of the player carries as its data, or null when the
// data holds none.
std::shared_ptr<QIRNO_Animation> qirno_animation_from_event_data(const gm::Value& data);
// The event data for an animation, as the player raises it.
gm::Value qirno_animation_event_data(const std::shared_ptr<QIRNO_Animation>& animation);
