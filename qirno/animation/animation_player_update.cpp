#include "qirno/animation/animation_player.hpp"

#include "qirno/math/dual_quaternion_product.hpp"

#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

std::size_t record_size(std::int64_t count) { return count > 0 ? static_cast<std::size_t>(count) * 8 : 0; }

// The frame of a list at a whole, non-negative index, or null.
const QIRNO_AnimationFrame* frame_at(const std::optional<QIRNO_AnimationFrameList>& list, double index) {
    if (!list || !(index >= 0.0) || !(index < static_cast<double>(list->size())))
        return nullptr;
    return (*list)[static_cast<std::size_t>(index)].get();
}

void copy_reals(const QIRNO_AnimationFrame* from, std::size_t count, std::vector<double>& to) {
    if (from != nullptr)
        std::memcpy(to.data(), from->data(), std::min({count, from->size(), to.size()}) * sizeof(double));
}

} // namespace

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::update(double deltaTime) {
    // a listener may drop the owner's last reference
    const auto keepAlive = weak_from_this().lock();
    if (!Model->IsLoaded || Paused)
        return *this;
    Time += deltaTime * 0.000001 * PlaybackSpeed;

    const std::size_t nodeSize = record_size(Model->NodeCount);
    const std::size_t boneSize = record_size(Model->BoneCount);
    for (std::size_t passes = animations_.size(); passes > 0 && !animations_.empty(); --passes) {
        const std::shared_ptr<QIRNO_AnimationInstance> entry = animations_.front();
        const std::shared_ptr<QIRNO_Animation> animation = entry->Animation;
        if (!animation->IsLoaded)
            break;
        const auto data = qirno_animation_event_data(animation);

        // frames that exist, and a rate to time them: without either the
        // entry ends at once rather than loop forever
        const double frameCount = static_cast<double>(animation->frame_count());
        const bool playable = frameCount > 0.0 && animation->TicsPerSecond > 0.0;
        double frameIndex = animation->get_animation_time(Time);
        if (!playable || gm::real_ge(frameIndex, frameCount)) {
            if (entry->Loop && playable) {
                const double length = frameCount / animation->TicsPerSecond;
                Time = std::fmod(Time, length);
                // the index reaches the end half a frame early, where the
                // remainder leaves the time as it was: step back one whole
                // length, so that the next update does not wrap again
                if (gm::real_ge(animation->get_animation_time(Time), frameCount))
                    Time -= length;
                frameIndex = std::fmod(frameIndex, frameCount);
                entry->eventExecuted_ = -1;
                trigger_event(EventLoop, data);
                if (destroyed_)
                    return *this;
            } else {
                Time = 0;
                if (!animations_.empty() && animations_.front() == entry)
                    animations_.erase(animations_.begin());
                if (!animation->is_transition()) {
                    Animation = nullptr;
                    trigger_event(EventEnd, data);
                    if (destroyed_)
                        return *this;
                }
                continue;
            }
        }
        entry->animationTime_ = frameIndex;

        if (nodeTransform_.size() < nodeSize)
            nodeTransform_.resize(nodeSize, 0.0);
        // never shrunk: render queues and drawn node meshes read it at every
        // node's index, whichever pass last posed
        if (transformArray_->size() < std::max(nodeSize, boneSize))
            transformArray_->resize(std::max(nodeSize, boneSize), 0.0);

        // events after the last frame handled, up to this one, in list order;
        // read one by one, as a listener may add events or re-read the file
        const std::size_t eventCount = animation->events().size();
        for (std::size_t i = 0; i < eventCount && i < animation->events().size(); ++i) {
            const QIRNO_AnimationEvent event = animation->events()[i];
            if (gm::real_gt(event.Frame, entry->eventExecuted_) && gm::real_le(event.Frame, frameIndex)) {
                trigger_event(event.Name, data);
                if (destroyed_)
                    return *this;
            }
        }
        entry->eventExecuted_ = frameIndex;

        if (frameskipCurrent_ == 0)
            pose_(*animation, frameIndex, nodeSize, boneSize);
        if (Frameskip == std::numeric_limits<double>::infinity()) {
            frameskipCurrent_ = -1;
        } else {
            frameskipCurrent_ += 1;
            if (gm::real_gt(frameskipCurrent_, Frameskip))
                frameskipCurrent_ = 0;
        }
        animationInstanceLast_ = entry;
    }
    return *this;
}

void QIRNO_AnimationPlayer::pose_(const QIRNO_Animation& animation, double frameIndex, std::size_t nodeSize,
                                  std::size_t boneSize) {
    std::vector<double>& transforms = *transformArray_;
    const int spaces = animation.spaces();
    if (spaces & QIRNO_FRAMES_BONE) {
        if (spaces & QIRNO_FRAMES_WORLD)
            copy_reals(frame_at(animation.frames(QIRNO_FRAMES_WORLD), frameIndex), nodeSize, nodeTransform_);
        copy_reals(frame_at(animation.frames(QIRNO_FRAMES_BONE), frameIndex), boneSize, transforms);
    } else if (spaces & QIRNO_FRAMES_WORLD) {
        const QIRNO_AnimationFrame* world = frame_at(animation.frames(QIRNO_FRAMES_WORLD), frameIndex);
        if (world != nullptr) {
            copy_reals(world, nodeSize, nodeTransform_);
            // skinning = world x offset, for the bones both arrays cover
            const std::vector<double>& offsets = Model->offset_array();
            const std::size_t bones = std::min({boneSize, world->size(), offsets.size()}) / 8;
            for (std::size_t b = 0; b < bones; ++b) {
                qirno::detail::dual_quaternion_product(offsets.data() + b * 8, world->data() + b * 8,
                                                       transforms.data() + b * 8);
            }
        }
    } else if (spaces & QIRNO_FRAMES_PARENT) {
        if (frame_at(animation.frames(QIRNO_FRAMES_PARENT), frameIndex) != nullptr)
            animate_frame_(animation, frameIndex);
    }
    // the other nodes' world transforms follow the bones
    if (nodeSize > boneSize) {
        std::memcpy(transforms.data() + boneSize, nodeTransform_.data() + boneSize,
                    (nodeSize - boneSize) * sizeof(double));
    }
}
