#pragma once

#include <exception>

namespace qirno::detail {

// Makes the core services' state (qirno/core/core_state.hpp) when there is
// none: the pending request maps, all empty. A state already made stays as
// it is.
void core_startup();

// Ends every pending load with an error: each request is forgotten, its
// buffer deleted and its callback called with QIRNO_Exception("Async load
// cancelled: the library was shut down by qirno_shutdown()!"), so whoever
// waits on it (a resource manager counting its loads) hears of it. The
// engine's event for it, when it comes, is ignored. Every callback runs even
// when one throws; the first exception is returned, null when none threw.
std::exception_ptr core_cancel_pending_loads();

// Cancels the pending loads as above and releases the core state, so the
// next use starts as a fresh process would. Rethrows a callback's exception
// once the state is released.
void core_shutdown();

} // namespace qirno::detail
