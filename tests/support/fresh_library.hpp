#pragma once

#include "engine/gpu/context.hpp"

namespace qirno_test {

// Starts the library afresh on the shared context, with the engine's
// start-up GPU state, no programs added by an earlier test and the recorder
// off, so that no test sees what the one before it left.
void restart_library();
// Shuts the library down and drops the programs and matrices the test set.
void stop_library();
// Shuts the library and the engine down and starts both again on the null
// device with `config`'s window, for tests that need no context.
void restart_on_null_device(gm::GpuConfig config = {});

} // namespace qirno_test
