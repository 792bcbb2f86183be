/*
 * Drives an animation player from the current state of a state machine and sends the player's
 * events back to that state. Updates go down to the player, while events return through a listener
 * that reaches the machine by way of link_.
 */
#include "qirno/animation/animation_state_machine.hpp"

#include "qirno/core/exception.hpp"

QIRNO_AnimationStateMachine::QIRNO_AnimationStateMachine(std::shared_ptr<QIRNO_AnimationPlayer> player)
    : AnimationPlayer(std::move(player)), link_(std::make_shared<Link>()) {
    inherit_(ClassRecord_);
    if (!AnimationPlayer)
        throw QIRNO_Exception("An animation state machine needs an animation player!");
    link_->machine = this;
    // The listener holds the link weakly, so it neither keeps the machine alive nor calls it once
    // it is gone.
    AnimationPlayer->on_event([link = std::weak_ptr<Link>(link_)](const gm::Value& data, const gm::Value& event) {
        if (const auto held = link.lock(); held && held->machine != nullptr)
            held->machine->forward_event(data, event);
    });
}

QIRNO_AnimationStateMachine::~QIRNO_AnimationStateMachine() { link_->machine = nullptr; }

QIRNO_AnimationStateMachine& QIRNO_AnimationStateMachine::update(double deltaTime) {
    QIRNO_StateMachine::update(deltaTime);
    // Read after the machine's update, so a state change made in a callback reaches the player in
    // the same step.
    if (const auto state = std::dynamic_pointer_cast<QIRNO_AnimationState>(State))
        AnimationPlayer->change(state->Animation, state->Loop);
    AnimationPlayer->update(deltaTime);
    return *this;
}

void QIRNO_AnimationStateMachine::forward_event(const gm::Value& data, const gm::Value& event) {
    if (const auto state = std::dynamic_pointer_cast<QIRNO_AnimationState>(State))
        state->trigger_event(event, data);
}

void QIRNO_AnimationStateMachine::destroy() {
    link_->machine = nullptr;
    QIRNO_StateMachine::destroy();
}
