#pragma once

// The current instance id belongs to the render folder, above this one; the
// base shader reads it through a hook that the render folder registers.

#include <functional>

namespace qirno::detail {

// Gives the current instance id.
using InstanceIdSource = std::function<double()>;

// Registering again replaces the source; an empty one unregisters it.
void qirno_instance_id_source_register(InstanceIdSource source);
// The registered source's id, or 0 (the start-up id) while none is registered.
double qirno_instance_id_current();

} // namespace qirno::detail
