#pragma once

#include <memory>

class QIRNO_Animation;

// One entry of a player's play list. Shared: the player's last played entry
// may outlive its place in the list.
struct QIRNO_AnimationInstance {
    explicit QIRNO_AnimationInstance(std::shared_ptr<QIRNO_Animation> animation) : Animation(std::move(animation)) {}

    std::shared_ptr<QIRNO_Animation> Animation;
    // Wraps at its end instead of ending.
    bool Loop = false;
    // The frame up to which the animation's events have been raised; -1
    // before the first and again after a wrap.
    double eventExecuted_ = -1;
    // The frame index of the last update pass that played this entry.
    double animationTime_ = 0;
};
