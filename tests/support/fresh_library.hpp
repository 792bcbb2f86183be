#pragma once

namespace qirno_test {

// Starts the library afresh on the shared context, with the engine's
// start-up GPU state, no programs added by an earlier test and the recorder
// off, so that no test sees what the one before it left.
void restart_library();
// Shuts the library down and drops the programs and matrices the test set.
void stop_library();

} // namespace qirno_test
