#include "demo/shared/demo_state.hpp"

#include <utility>

namespace demo {

namespace {

// A plain pointer, as the engine keeps its own: constant-initialised, and
// freed only by demo_state_end(), so nothing of the demo runs at exit.
DemoState* current = nullptr;

} // namespace

DemoState& demo_state() {
    if (current == nullptr)
        throw gm::Error("the demo's state is asked for outside a run: demo::demo_startup() comes first");
    return *current;
}

void demo_state_make() {
    demo_state_end();
    current = new DemoState();
}

void demo_state_end() { delete std::exchange(current, nullptr); }

} // namespace demo
