#pragma once

#include "qirno/core/class.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIRNO_StateMachine;

// One named state of a state machine, with callbacks run on entering,
// updating and leaving; each receives the state itself.
class QIRNO_State : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_State";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    using Callback = std::function<void(QIRNO_State& state)>;

    explicit QIRNO_State(std::string name = "");

    // The machine the state was added to; owns nothing (the machine owns its
    // states). Empty until add_state, and when that machine is not shared.
    std::weak_ptr<QIRNO_StateMachine> StateMachine;
    std::string Name;
    Callback OnEnter;
    Callback OnUpdate;
    Callback OnExit;
    // True from entering until leaving.
    bool IsActive = false;

    // Milliseconds since the state was last entered (since the clock's
    // start before its first entering), read from current_time.
    double get_duration() const;
    // The current_time at the latest entering, 0 before.
    double active_since() const { return activeSince_; }
    // True when the state was added to `machine`.
    bool belongs_to(const QIRNO_StateMachine& machine) const { return owner_ == &machine; }

private:
    friend class QIRNO_StateMachine;

    double activeSince_ = 0;
    // Identity of the owning machine, for the test in change_state.
    const QIRNO_StateMachine* owner_ = nullptr;
};

// A finite-state machine for game logic: it keeps the states added to it,
// the current one, and runs callbacks around each update and each change.
// Every change is a call of change_state, typically from a callback; the
// machine reads State and the callbacks afresh at every step, so such a call
// takes effect at once. Made with std::make_shared.
class QIRNO_StateMachine : public QIRNO_Class, public std::enable_shared_from_this<QIRNO_StateMachine> {
public:
    static constexpr const char* ClassName_ = "QIRNO_StateMachine";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    using Callback = std::function<void(QIRNO_StateMachine& machine)>;
    using UpdateCallback = std::function<void(QIRNO_StateMachine& machine, double deltaTime)>;
    using ChangeCallback =
        std::function<void(QIRNO_StateMachine& machine, const std::shared_ptr<QIRNO_State>& previous)>;

    QIRNO_StateMachine();

    bool Started = false;
    bool Finished = false;
    // The current state; none until the first change_state.
    std::shared_ptr<QIRNO_State> State;
    Callback OnEnter;
    UpdateCallback OnPreUpdate;
    // Receives the state left, or none at the first change.
    ChangeCallback OnStateChange;
    UpdateCallback OnPostUpdate;
    Callback OnExit;

    // Started, not finished, then OnEnter. Returns this machine.
    QIRNO_StateMachine& start();
    // Finished, then OnExit; the current state stays. Returns this machine.
    QIRNO_StateMachine& finish();
    // Makes the machine the state's owner. A state that already has one
    // (this machine or another) throws a QIRNO_Exception naming it, since its
    // owner destroys it. Returns this machine.
    QIRNO_StateMachine& add_state(const std::shared_ptr<QIRNO_State>& state);
    // Leaves the current state (OnExit) and enters the given one (OnEnter),
    // then OnStateChange. A state of another machine, or none, throws
    // QIRNO_Exception("Invalid state \"name\"!") before anything changes.
    QIRNO_StateMachine& change_state(const std::shared_ptr<QIRNO_State>& state);
    // While started and not finished: OnPreUpdate, the current state's
    // OnUpdate, OnPostUpdate. deltaTime in microseconds, passed on unchanged.
    virtual QIRNO_StateMachine& update(double deltaTime);
    // Runs the destroy actions, then destroys every state, the last added
    // first, and forgets them. Neither finishes nor leaves the current state.
    void destroy() override;

    const std::vector<std::shared_ptr<QIRNO_State>>& states() const { return stateArray_; }

private:
    std::vector<std::shared_ptr<QIRNO_State>> stateArray_;
};
