#pragma once

// The importers folder's global state, in one place.

#include "engine/platform/external.hpp"

#include <array>
#include <optional>

namespace qirno::detail {

// The converter library's functions: convert, then a get and a set per option.
inline constexpr int dll_function_count = 35;

struct ImportersState {
    // Each converter library function, defined at its method's first call
    // and kept for the run, shared by every QIRNO_DLL.
    std::array<std::optional<gm::ExternalFunction>, dll_function_count> qirnoDllFunctions;
    // The answer of qirno_dll_is_supported(), made at its first call.
    std::optional<bool> qirnoDllIsSupported;
};

// The importers folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
ImportersState& importers_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<ImportersState>& importers_state_slot();

} // namespace qirno::detail
