/*
 * Makes the resources folder's state on first use, fills in the image extensions at start-up and
 * drops the state at shutdown.
 */
#include "qirno/resources/resources_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/resources/resources_state.hpp"
#include "qirno/resources/sprite.hpp"

#include <memory>

namespace qirno::detail {

ResourcesState& resources_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = resources_state_slot();
    if (!slot)
        slot.emplace();
    return *slot;
}

void resources_startup() {
    resources_state();
    const ResourceFactory sprite = [] { return std::make_shared<QIRNO_Sprite>(); };
    for (const char* extension : {".png", ".gif", ".jpg", ".jpeg"}) resource_factory_register(extension, sprite);
}

// The object properties declared so far live in the same state, so they go too.
void resources_shutdown() { state_slot_reset(resources_state_slot()); }

} // namespace qirno::detail
