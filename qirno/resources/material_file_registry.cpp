// Stands in until the materials subsystem registers its materials: no
// material is registered, so a material file reports its name as unknown.

#include "qirno/resources/material_file.hpp"

namespace qirno::detail {

bool material_file_registered(const std::string&) { return false; }

std::shared_ptr<QIRNO_Resource> material_file_instantiate(const std::string&, const nlohmann::json&,
                                                          const MaterialFileTextures&) {
    throw QIRNO_NotImplementedException();
}

} // namespace qirno::detail
