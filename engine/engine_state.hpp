#pragma once

// The engine's whole mutable state, one object made on first use and
// destroyed by engine_shutdown() (or at process exit), so that a run after a
// shutdown starts exactly as a fresh process does. Engine code reaches its
// part through that part's accessor (detail::core_state(), ...), not
// through this header.

#include "engine/core/core_state.hpp"

namespace gm::detail {

struct EngineState {
    CoreState core;
    // Later members are destroyed before earlier ones: a part declared after
    // core is torn down while the core still exists.
};

// The engine state, made on first use, so that code and tests that never
// start anything work.
EngineState& engine_state();
// The engine state if one exists now, else null. Null while it is being
// destroyed, so that a destructor running inside the teardown finds no
// half-destroyed state.
EngineState* existing_engine_state();

} // namespace gm::detail
