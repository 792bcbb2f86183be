#pragma once

// The resources folder's global state, in one place.

#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/resource_factories.hpp"

#include <map>
#include <string>

namespace qirno::detail {

struct ResourcesState {
    // The resource class by file extension, filled by each folder's start-up
    // through resource_factory_register.
    std::map<std::string, ResourceFactory> qirnoResourceFactories;

    // Registered by the materials folder's start-up.
    MaterialFileHooks qirnoMaterialFileHooks;
};

// The resources state. Made on first use by resources_startup().
ResourcesState& resources_state();

} // namespace qirno::detail
