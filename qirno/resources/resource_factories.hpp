#pragma once

#include <functional>
#include <memory>
#include <string>

class QIRNO_Resource;

namespace qirno::detail {

// Makes an empty resource of one class, to be loaded with from_file_async.
using ResourceFactory = std::function<std::shared_ptr<QIRNO_Resource>()>;

// The class the resource manager loads for a file extension (".qirno",
// ".png", ...; compared byte for byte, so case matters), or null when no
// class loads it. Material files are not in this table: the manager reads
// them at once.
const ResourceFactory* resource_factory_for(const std::string& extension);

} // namespace qirno::detail
