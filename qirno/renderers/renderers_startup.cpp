#include "qirno/renderers/renderers_startup.hpp"

#include "qirno/renderers/renderers_assets.hpp"
#include "qirno/renderers/renderers_state.hpp"
#include "qirno/renderers/ssao.hpp"

#include <memory>

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<RenderersState> renderersState;

} // namespace

RenderersState& renderers_state() {
    if (renderersState == nullptr)
        renderers_startup();
    return *renderersState;
}

void renderers_startup() {
    if (renderersState != nullptr)
        return;
    renderersState = std::make_unique<RenderersState>();
    renderers_register_assets();
    renderersState->ssaoNoise = qirno_ssao_make_noise(4);
    renderersState->ssaoKernel = qirno_ssao_create_kernel(8);
}

void renderers_shutdown() {
    if (renderersState != nullptr)
        gm::sprite_delete(renderersState->ssaoNoise);
    renderersState.reset();
}

bool renderers_started() { return renderersState != nullptr; }

} // namespace qirno::detail
