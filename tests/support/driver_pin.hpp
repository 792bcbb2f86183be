#pragma once

namespace qirno_test {

// Keeps the graphics driver's libraries loaded past the context's end. The
// driver unloads them when its context goes, and LeakSanitizer can then no
// longer name the module behind a driver leak, so the driver suppressions in
// scripts/lsan.supp would not match. Call it once a context is up.
void pin_driver_libraries();

} // namespace qirno_test
