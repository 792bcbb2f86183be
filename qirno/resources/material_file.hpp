#pragma once

#include "qirno/resources/resource.hpp"

#include <memory>
#include <optional>
#include <string>

class QIRNO_ResourceManager;

namespace qirno::detail {

// Reads a material file (JSON with "__MaterialName" and "__Textures") at once.
// Faults of the file itself (a wrong SHA-1, a missing file, text that is not
// JSON, a name no material is registered under, a texture entry that is
// neither a path nor {"Path", "SHA1"}) go to the callback and give null. The
// texture images are loaded, or taken from the manager's cache, and stored in
// it under their resolved path; a texture that cannot be loaded throws, and
// so does a key of the wrong kind or value (QIRNO_Exception naming the file
// and the key). The result is a new material that the caller stores under
// `path`.
std::shared_ptr<QIRNO_Resource> load_material_file(QIRNO_ResourceManager& manager, const std::string& path,
                                                   const std::optional<std::string>& sha1,
                                                   const QIRNO_LoadCallback& callback);

} // namespace qirno::detail
