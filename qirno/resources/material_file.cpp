#include "qirno/resources/material_file.hpp"

#include "qirno/core/json_load.hpp"
#include "qirno/core/path.hpp"
#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"

#include "engine/core/files.hpp"

#include <nlohmann/json.hpp>

namespace qirno::detail {

namespace {

// Reports a fault of the file to the callback; the load then gives null.
std::shared_ptr<QIRNO_Resource> refuse(const QIRNO_LoadCallback& callback, const std::string& message) {
    const QIRNO_Exception error(message);
    if (callback)
        callback(&error, QIRNO_LoadResult());
    return nullptr;
}

struct TextureEntry {
    std::string path;
    std::optional<std::string> sha1;
};

std::optional<TextureEntry> texture_entry(const nlohmann::json& value) {
    if (value.is_string())
        return TextureEntry{value.get<std::string>(), std::nullopt};
    if (!value.is_object() || !value.contains("Path") || !value["Path"].is_string())
        return std::nullopt;
    TextureEntry entry{value["Path"].get<std::string>(), std::nullopt};
    if (value.contains("SHA1")) {
        if (!value["SHA1"].is_string())
            return std::nullopt;
        entry.sha1 = value["SHA1"].get<std::string>();
    }
    return entry;
}

} // namespace

std::shared_ptr<QIRNO_Resource> load_material_file(QIRNO_ResourceManager& manager, const std::string& path,
                                                   const std::optional<std::string>& sha1,
                                                   const QIRNO_LoadCallback& callback) {
    // the engine gives no digest for a missing file, so it cannot match
    if (sha1 && (!gm::file_exists(path) || gm::sha1_file(path) != *sha1))
        return refuse(callback, "SHA1 does not match!");
    if (!gm::file_exists(path))
        return refuse(callback, "File " + path + " does not exist!");

    nlohmann::json document;
    try {
        document = qirno_json_load(path);
    } catch (const QIRNO_Exception& error) {
        return refuse(callback, error.Message);
    } catch (const nlohmann::json::exception&) {
        return refuse(callback, "File " + path + " is not valid JSON!");
    }
    if (!document.is_object())
        return refuse(callback, "File " + path + " does not hold a JSON object!");

    const auto nameIt = document.find("__MaterialName");
    const std::string name = nameIt != document.end() && nameIt->is_string() ? nameIt->get<std::string>() : "";
    if (name.empty() || !material_file_registered(name))
        return refuse(callback, "Material \"" + name + "\" does not exist!");

    MaterialFileTextures textures;
    const auto texturesIt = document.find("__Textures");
    if (texturesIt != document.end()) {
        if (!texturesIt->is_object())
            return refuse(callback, "Invalid \"__Textures\" in " + path + "!");
        const std::string folder = gm::filename_dir(qirno_path_get_absolute(path));
        for (const auto& [member, value] : texturesIt->items()) {
            const auto entry = texture_entry(value);
            if (!entry)
                return refuse(callback, "Invalid texture \"" + member + "\" in " + path + "!");
            const std::string texturePath = qirno_path_get_absolute(entry->path, folder);
            std::shared_ptr<QIRNO_Sprite> sprite;
            if (manager.has(texturePath)) {
                const auto stored = manager.get(texturePath);
                sprite = std::dynamic_pointer_cast<QIRNO_Sprite>(stored);
                if (sprite == nullptr) {
                    stored->free();
                    return refuse(callback, "Texture " + texturePath + " is not an image!");
                }
            } else {
                sprite = std::make_shared<QIRNO_Sprite>(texturePath, entry->sha1);
                manager.add(texturePath, sprite);
            }
            textures[member] = sprite;
        }
    }
    // a key of the wrong kind or value is named by the materials; the file
    // is named here
    try {
        return material_file_instantiate(name, document, textures);
    } catch (const QIRNO_NotImplementedException&) {
        throw;
    } catch (const QIRNO_Exception& error) {
        throw QIRNO_Exception("Invalid material file " + path + ": " + error.Message);
    }
}

} // namespace qirno::detail
