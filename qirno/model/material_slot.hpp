#pragma once

#include <memory>

// Materials are their own subsystem; models only hold them, shared, by slot.
class QIRNO_Material;

namespace qirno::detail {

// The library's shared default material, which every slot of a freshly read
// model holds. The materials subsystem defines it; until it does, the slots
// hold null.
std::shared_ptr<QIRNO_Material> qirno_material_default();

} // namespace qirno::detail
