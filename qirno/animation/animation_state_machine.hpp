#pragma once

#include "qirno/animation/animation_machine_state.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/animation/state_machine.hpp"

#include <memory>

// A state machine bound to one animation player: each update runs the
// machine, has the player play the current state's animation, then advances
// the player; every event the player raises goes to the state current at that
// moment. Its states are QIRNO_AnimationStates.
class QIRNO_AnimationStateMachine : public QIRNO_StateMachine {
public:
    static constexpr const char* ClassName_ = "QIRNO_AnimationStateMachine";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_StateMachine::ClassRecord_};

    // Registers the machine's forwarding listener for every event of the
    // player at once, so the player must be given.
    explicit QIRNO_AnimationStateMachine(std::shared_ptr<QIRNO_AnimationPlayer> player);
    ~QIRNO_AnimationStateMachine() override;

    std::shared_ptr<QIRNO_AnimationPlayer> AnimationPlayer;

    // The machine's update, then the player's change to the current state's
    // animation, then the player's update, whatever the machine's condition.
    QIRNO_AnimationStateMachine& update(double deltaTime) override;
    // Hands an event to the current state, or drops it when there is none.
    void forward_event(const gm::Value& data, const gm::Value& event);
    // Stops forwarding (the player may outlive the machine), then the
    // machine's destroy.
    void destroy() override;

private:
    // What the player's listener reaches the machine through; cut when the
    // machine is destroyed or freed, after which events go nowhere.
    struct Link {
        QIRNO_AnimationStateMachine* machine = nullptr;
    };
    std::shared_ptr<Link> link_;
};
