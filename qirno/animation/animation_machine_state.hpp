#pragma once

#include "qirno/animation/animation.hpp"
#include "qirno/animation/state_machine.hpp"
#include "qirno/core/event_listener.hpp"

#include <memory>
#include <string>

// A state of an animation state machine: the animation to play while it is
// current, whether it loops, and listeners for the player's events, which the
// machine hands only to the current state.
class QIRNO_AnimationState : public QIRNO_State, public QIRNO_IEventListenerOf<QIRNO_AnimationState> {
public:
    static constexpr const char* ClassName_ = "QIRNO_AnimationState";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_State::ClassRecord_};

    QIRNO_AnimationState(std::string name, std::shared_ptr<QIRNO_Animation> animation, bool loop = false);

    std::shared_ptr<QIRNO_Animation> Animation;
    bool Loop = false;
};
