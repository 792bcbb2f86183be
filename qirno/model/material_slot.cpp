#include "qirno/model/material_slot.hpp"

namespace qirno::detail {

// Stands in until the materials subsystem provides the default material.
std::shared_ptr<QIRNO_Material> qirno_material_default() { return nullptr; }

} // namespace qirno::detail
