#pragma once

#include <memory>
#include <string>

class QIRNO_Material;

// Registers the material under the name, replacing what the name held, and
// records the name in the material (the material an entry held before keeps
// its own record). Several names may hold one material; the registry takes no
// reference count and never removes an entry.
void qirno_material_register(const std::string& name, std::shared_ptr<QIRNO_Material> material);
// Whether a material is registered under exactly this name.
bool qirno_material_exists(const std::string& name);
// The material registered under the name, null when there is none.
std::shared_ptr<QIRNO_Material> qirno_material_get(const std::string& name);
