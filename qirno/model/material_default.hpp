#pragma once

#include <functional>
#include <memory>

// Materials are their own subsystem; models only hold them, shared, by slot.
class QIRNO_Material;

namespace qirno::detail {

// Gives the library's shared default material.
using MaterialDefaultHook = std::function<std::shared_ptr<QIRNO_Material>()>;

// The hook through which models reach the default material without including
// the materials folder. The materials folder's start-up registers a hook that
// returns its default material (made once, shared by every call); the model
// reader calls it once per model read. Registering again replaces the hook;
// an empty hook unregisters it. Without a hook there is no default material.
void material_default_register(MaterialDefaultHook hook);

// The default material that every slot of a freshly read model holds: the
// registered hook's result, or null while none is registered.
std::shared_ptr<QIRNO_Material> qirno_material_default();

} // namespace qirno::detail
