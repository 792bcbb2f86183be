/*
 * Keeps the animation state in a library slot, filled on first use and emptied at shutdown.
 */
#include "qirno/animation/animation_startup.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_state.hpp"
#include "qirno/core/state_slot.hpp"
#include "qirno/resources/resource_factories.hpp"

#include <memory>

namespace qirno::detail {

AnimationState& animation_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = animation_state_slot();
    // An existing state is kept, so repeated calls return the same object and a start-up never
    // discards a stack in use.
    if (!slot)
        slot.emplace();
    return *slot;
}

void animation_startup() {
    animation_state();
    resource_factory_register(".qianim", [] { return std::make_shared<QIRNO_Animation>(); });
}

void animation_shutdown() { state_slot_reset(animation_state_slot()); }

} // namespace qirno::detail
