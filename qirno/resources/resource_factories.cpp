/*
 * Keeps the table from file extension to resource factory in the shared resources state.
 */
#include "qirno/resources/resource_factories.hpp"

#include "qirno/resources/resources_state.hpp"

namespace qirno::detail {

void resource_factory_register(const std::string& extension, ResourceFactory factory) {
    resources_state().qirnoResourceFactories[extension] = std::move(factory);
}

const ResourceFactory* resource_factory_for(const std::string& extension) {
    const auto& factories = resources_state().qirnoResourceFactories;
    // The pointer returned leads into the table, so it is good only while the state lives.
    const auto it = factories.find(extension);
    return it == factories.end() ? nullptr : &it->second;
}

} // namespace qirno::detail
