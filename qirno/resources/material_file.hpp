#pragma once

#include "qirno/resources/resource.hpp"

#include <memory>
#include <optional>
#include <string>

class QIRNO_ResourceManager;

namespace qirno::detail {

// Reads a material file (JSON with "__MaterialName" and "__Textures") at once,
// from one read of the file: a given SHA-1 is checked on the bytes parsed.
// The whole file is checked before the manager changes: its texture images
// are loaded (or taken from the manager's cache) and the material made, and
// only then are the new images stored in the manager under their resolved
// paths, with a reference taken on every cached one. Every fault (a wrong
// SHA-1, a missing file, text that is not JSON, a name no material is
// registered under, a texture entry that is neither a path nor {"Path",
// "SHA1"}, a texture that cannot be loaded, a key of the wrong kind or value)
// goes to the callback as a QIRNO_Exception naming it and gives null, with
// the manager as it was. The result is a new material that the caller stores
// under `path`.
std::shared_ptr<QIRNO_Resource> load_material_file(QIRNO_ResourceManager& manager, const std::string& path,
                                                   const std::optional<std::string>& sha1,
                                                   const QIRNO_LoadCallback& callback);

} // namespace qirno::detail
