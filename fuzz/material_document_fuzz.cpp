// Feeds arbitrary text to the material readers. A document that a material's
// JSON reader refuses must leave the material exactly as it was; one it
// accepts must write back, and reading what was written into a fresh
// material of the same start must give the same document again.
//
// The same text, as a material file, goes through a resource manager that
// holds one image already: the callback hears of the load exactly once; a
// file it refuses leaves the manager as it was (no entry added, no reference
// taken); a material it makes writes back, with the file's own name and
// textures, to a file that loads as the same material.

#include "qirno/core/exception.hpp"
#include "qirno/core/json_load.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"
#include "qirno/startup.hpp"

#include "engine/core/image_codec.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

nlohmann::json written(const QIRNO_Material& material) {
    nlohmann::json json = nlohmann::json::object();
    material.to_json(json);
    return json;
}

std::shared_ptr<QIRNO_Material> fresh() { return qirno::detail::qirno_default_material()->clone(); }

// A folder of the run's own with two images the files may name: "./a.png"
// (which the manager holds before each load) and "./b.png".
std::string folder;

void write_text(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Loaded {
    int calls = 0;
    bool failed = false;
    std::shared_ptr<QIRNO_Resource> result;
};

Loaded load(QIRNO_ResourceManager& manager, const std::string& file) {
    Loaded loaded;
    loaded.result = manager.load(file, std::nullopt, [&](const QIRNO_Exception* error, const QIRNO_LoadResult&) {
        ++loaded.calls;
        loaded.failed = error != nullptr;
    });
    return loaded;
}

void check_json_reader(const nlohmann::json& document) {
    const auto material = fresh();
    const nlohmann::json before = written(*material);
    try {
        material->from_json(document);
    } catch (const QIRNO_Exception&) {
        // a refused document changes nothing
        if (written(*material) != before)
            std::abort();
        return;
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
}

void check_file_reader(const std::uint8_t* data, std::size_t size) {
    const std::string file = folder + "/m.qimat";
    write_text(file, data, size);
    const auto manager = std::make_shared<QIRNO_ResourceManager>();
    const auto cached = manager->load(folder + "/a.png");
    if (cached == nullptr || manager->size() != 1)
        std::abort();

    const Loaded loaded = load(*manager, file);
    if (loaded.calls != 1 || loaded.failed != (loaded.result == nullptr))
        std::abort();
    if (loaded.failed) {
        if (manager->size() != 1 || cached->reference_count() != 1)
            std::abort();
        manager->destroy();
        return;
    }
    const auto material = std::dynamic_pointer_cast<QIRNO_Material>(loaded.result);
    if (material == nullptr || manager->peek(file) != material)
        std::abort();

    // written back with the file's own name and textures, it loads the same
    nlohmann::json document = written(*material);
    // read as the manager read it, so the name and textures are the ones it took
    const nlohmann::json source = qirno::detail::qirno_json_parse_file_bytes({data, size}, file);
    if (!source.is_object() || !source.contains("__MaterialName"))
        std::abort();
    document["__MaterialName"] = source["__MaterialName"];
    if (source.contains("__Textures"))
        document["__Textures"] = source["__Textures"];
    const std::string text = document.dump();
    const std::string again = folder + "/again.qimat";
    write_text(again, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const auto other = std::make_shared<QIRNO_ResourceManager>();
    const Loaded reloaded = load(*other, again);
    const auto second = std::dynamic_pointer_cast<QIRNO_Material>(reloaded.result);
    if (reloaded.calls != 1 || reloaded.failed || second == nullptr || written(*second) != written(*material) ||
        second->class_name() != material->class_name())
        std::abort();
    other->destroy();
    manager->destroy();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qirno_startup();
    folder = (std::filesystem::temp_directory_path() / ("qirno-material-fuzz-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::uint8_t pixels[] = {200, 0, 0, 255, 0, 100, 0, 255};
    if (!gm::detail::image_write_png(folder + "/a.png", 2, 1, pixels) ||
        !gm::detail::image_write_png(folder + "/b.png", 1, 2, pixels))
        std::abort();
    std::atexit([] { std::filesystem::remove_all(folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json document = nlohmann::json::parse(reinterpret_cast<const char*>(data),
                                                          reinterpret_cast<const char*>(data) + size, nullptr, false);
    if (!document.is_discarded())
        check_json_reader(document);
    check_file_reader(data, size);
    return 0;
}
