#pragma once

// The resources folder's global state, in one place.

#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/object_properties.hpp"
#include "qirno/resources/resource_factories.hpp"

#include <map>
#include <string>
#include <optional>

namespace qirno::detail {

struct ResourcesState {
    // The resource class by file extension, filled by each folder's start-up
    // through resource_factory_register.
    std::map<std::string, ResourceFactory> qirnoResourceFactories;

    // Registered by the materials folder's start-up.
    MaterialFileHooks qirnoMaterialFileHooks;

    // The saved properties declared per object (the object index as the
    // game passed it); nothing is ever removed.
    std::map<gm::ObjectIndex, QIRNO_PropertyMap> qirnoObjectProperties;
    // qirno_object_get_property_array's merge, kept to spare a map per call;
    // it matters only within one call.
    QIRNO_PropertyMap qirnoPropertyScratch;
};

// The resources folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
ResourcesState& resources_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<ResourcesState>& resources_state_slot();

} // namespace qirno::detail
