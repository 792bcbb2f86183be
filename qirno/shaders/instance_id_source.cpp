/*
 * Keeps one replaceable callback in the shared shaders state and calls it afresh on each read,
 * caching no id.
 */
#include "qirno/shaders/instance_id_source.hpp"

#include "qirno/shaders/shaders_state.hpp"

namespace qirno::detail {

void qirno_instance_id_source_register(InstanceIdSource source) {
    shaders_state().qirnoInstanceIdSource = std::move(source);
}

double qirno_instance_id_current() {
    const auto& source = shaders_state().qirnoInstanceIdSource;
    return source ? source() : 0.0;
}

} // namespace qirno::detail
