#include "qirno/core/core_startup.hpp"

#include "qirno/core/core_state.hpp"

namespace qirno::detail {

namespace {

// None before start-up and after shutdown. Constant-initialised: no work at
// static initialisation, and nothing of the engine is touched at exit.
std::unique_ptr<CoreState> coreState;

} // namespace

CoreState& core_state() {
    if (coreState == nullptr)
        core_startup();
    return *coreState;
}

void core_startup() {
    if (coreState != nullptr)
        return;
    coreState = std::make_unique<CoreState>();
}

void core_shutdown() {
    if (coreState == nullptr)
        return;
    for (const auto& [id, request] : coreState->qirnoAsyncCallback) gm::buffer_delete(request.Buffer);
    coreState.reset();
}

} // namespace qirno::detail
