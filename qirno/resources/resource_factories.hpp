#pragma once

#include <functional>
#include <memory>
#include <string>

class QIRNO_Resource;

namespace qirno::detail {

// Makes an empty resource of one class, to be loaded with from_file_async.
using ResourceFactory = std::function<std::shared_ptr<QIRNO_Resource>()>;

// Makes the resource manager load files of `extension` (".qirno", ".png",
// ...; compared byte for byte, so case matters) with resources the factory
// makes. Each folder registers its own classes in its start-up function, so
// the manager needs no folder above its own. Registering an extension again
// replaces its factory.
void resource_factory_register(const std::string& extension, ResourceFactory factory);

// The class the resource manager loads for a file extension, or null when no
// class is registered for it. Material files are not in this table: the
// manager reads them at once.
const ResourceFactory* resource_factory_for(const std::string& extension);

} // namespace qirno::detail
