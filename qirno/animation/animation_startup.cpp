#include "qirno/animation/animation_startup.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_state.hpp"
#include "qirno/resources/resource_factories.hpp"

#include <memory>

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<AnimationState> animationState;

} // namespace

AnimationState& animation_state() {
    if (animationState == nullptr)
        animation_startup();
    return *animationState;
}

void animation_startup() {
    if (animationState != nullptr)
        return;
    animationState = std::make_unique<AnimationState>();
    resource_factory_register(".qianim", [] { return std::make_shared<QIRNO_Animation>(); });
}

void animation_shutdown() { animationState.reset(); }

} // namespace qirno::detail
