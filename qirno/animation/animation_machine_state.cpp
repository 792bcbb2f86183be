/*
 * Builds a state from an animation and its loop flag, and registers its event listener interface.
 */
#include "qirno/animation/animation_machine_state.hpp"

QIRNO_AnimationState::QIRNO_AnimationState(std::string name, std::shared_ptr<QIRNO_Animation> animation, bool loop)
    : QIRNO_State(std::move(name)) {
    inherit_(ClassRecord_);
    implement(QIRNO_IEventListener::Interface);
    Animation = std::move(animation);
    Loop = loop;
}
