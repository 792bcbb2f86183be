/*
 * Runs a finite-state machine whose behaviour lies in callbacks. A state must be added before it
 * can be made current, and updates have an effect only between start and finish. Callbacks may
 * call back into the machine, so the order in which fields are set around them matters.
 */
#include "qirno/animation/state_machine.hpp"

#include "qirno/core/exception.hpp"

#include "engine/platform/frame_clock.hpp"

namespace {

// The engine's current_time: whole milliseconds since the clock started.
double current_time() { return static_cast<double>(gm::platform_time_us() / 1000); }

} // namespace

QIRNO_State::QIRNO_State(std::string name) : Name(std::move(name)) { inherit_(ClassRecord_); }

double QIRNO_State::get_duration() const { return current_time() - activeSince_; }

QIRNO_StateMachine::QIRNO_StateMachine() { inherit_(ClassRecord_); }

// Starting again after finish clears Finished but keeps the current state, without entering it
// anew.
QIRNO_StateMachine& QIRNO_StateMachine::start() {
    Started = true;
    Finished = false;
    if (OnEnter)
        OnEnter(*this);
    return *this;
}

QIRNO_StateMachine& QIRNO_StateMachine::finish() {
    Finished = true;
    if (OnExit)
        OnExit(*this);
    return *this;
}

QIRNO_StateMachine& QIRNO_StateMachine::add_state(const std::shared_ptr<QIRNO_State>& state) {
    if (!state)
        throw QIRNO_Exception("Cannot add an undefined state!");
    if (state->owner_ != nullptr)
        throw QIRNO_Exception("State \"" + state->Name + "\" already belongs to a state machine!");
    state->owner_ = this;
    state->StateMachine = weak_from_this();
    stateArray_.push_back(state);
    return *this;
}

QIRNO_StateMachine& QIRNO_StateMachine::change_state(const std::shared_ptr<QIRNO_State>& state) {
    if (!state || !state->belongs_to(*this))
        throw QIRNO_Exception("Invalid state \"" + (state ? state->Name : std::string("undefined")) + "\"!");
    // Held here so that the state left survives its own OnExit and can be passed to OnStateChange.
    const std::shared_ptr<QIRNO_State> previous = State;
    if (previous) {
        // cleared on every leaving, so that only the current state reads active
        previous->IsActive = false;
        if (previous->OnExit)
            previous->OnExit(*previous);
    }
    // During the old state's OnExit, State still names the old one. Changing to the state already
    // current leaves and re-enters it, which restarts its duration.
    State = state;
    state->IsActive = true;
    state->activeSince_ = current_time();
    if (state->OnEnter)
        state->OnEnter(*state);
    if (OnStateChange)
        OnStateChange(*this, previous);
    return *this;
}

QIRNO_StateMachine& QIRNO_StateMachine::update(double deltaTime) {
    if (!Started || Finished)
        return *this;
    if (OnPreUpdate)
        OnPreUpdate(*this, deltaTime);
    // read again: the pre-update callback may have changed it
    if (const auto state = State; state && state->OnUpdate)
        state->OnUpdate(*state);
    // Started and Finished are not tested again, so a finish called from OnUpdate still lets this
    // callback run.
    if (OnPostUpdate)
        OnPostUpdate(*this, deltaTime);
    return *this;
}

void QIRNO_StateMachine::destroy() {
    QIRNO_Class::destroy();
    // taken first: a state's destroy must not see the list change under it
    const auto states = std::move(stateArray_);
    // A moved-from vector has no guaranteed content; clearing makes it certainly empty.
    stateArray_.clear();
    for (auto it = states.rbegin(); it != states.rend(); ++it) (*it)->destroy();
}
