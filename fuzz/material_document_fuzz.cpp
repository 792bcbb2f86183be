// Feeds arbitrary text to a material's JSON reader. A document it refuses
// must leave the material exactly as it was; a document it accepts must
// write back, and reading what was written into a fresh material of the
// same start must give the same document again.

#include "qirno/core/exception.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/startup.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

nlohmann::json written(const QIRNO_Material& material) {
    nlohmann::json json = nlohmann::json::object();
    material.to_json(json);
    return json;
}

std::shared_ptr<QIRNO_Material> fresh() { return qirno::detail::qirno_default_material()->clone(); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qirno_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json document = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                                          reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    const auto material = fresh();
    const nlohmann::json before = written(*material);
    try {
        material->from_json(document);
    } catch (const QIRNO_Exception&) {
        // a refused document changes nothing
        if (written(*material) != before)
            std::abort();
        return 0;
    }
    const nlohmann::json first = written(*material);
    const auto again = fresh();
    try {
        again->from_json(nlohmann::json::parse(first.dump()));
    } catch (const QIRNO_Exception&) {
        std::abort();
    }
    if (written(*again) != first)
        std::abort();
    return 0;
}
