#include "qirno/importers/importers_startup.hpp"

#include "qirno/importers/importers_state.hpp"

#include <memory>

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<ImportersState> importersState;

} // namespace

ImportersState& importers_state() {
    if (importersState == nullptr)
        importers_startup();
    return *importersState;
}

void importers_startup() {
    if (importersState == nullptr)
        importersState = std::make_unique<ImportersState>();
}

void importers_shutdown() { importersState.reset(); }

} // namespace qirno::detail
