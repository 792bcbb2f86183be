#include "qirno/resources/resources_startup.hpp"

#include "qirno/resources/resources_state.hpp"
#include "qirno/resources/sprite.hpp"

#include <memory>

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<ResourcesState> resourcesState;

} // namespace

ResourcesState& resources_state() {
    if (resourcesState == nullptr)
        resources_startup();
    return *resourcesState;
}

void resources_startup() {
    if (resourcesState != nullptr)
        return;
    resourcesState = std::make_unique<ResourcesState>();
    const ResourceFactory sprite = [] { return std::make_shared<QIRNO_Sprite>(); };
    for (const char* extension : {".png", ".gif", ".jpg", ".jpeg"}) resource_factory_register(extension, sprite);
}

void resources_shutdown() { resourcesState.reset(); }

} // namespace qirno::detail
