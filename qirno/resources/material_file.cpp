#include "qirno/resources/material_file.hpp"

#include "qirno/core/json_load.hpp"
#include "qirno/core/path.hpp"
#include "qirno/resources/material_file_hooks.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/files.hpp"
#include "engine/core/strings.hpp"

#include <nlohmann/json.hpp>

#include <exception>
#include <vector>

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

// The texture sprites of one material file while it is checked: nothing here
// touches the manager until commit, so a refused file leaves it as it was.
class PendingTextures {
public:
    explicit PendingTextures(QIRNO_ResourceManager& manager) : manager_(manager) {}
    PendingTextures(const PendingTextures&) = delete;
    PendingTextures& operator=(const PendingTextures&) = delete;
    // the images loaded for a file that was then refused go with it
    ~PendingTextures() {
        if (!committed_)
            for (const auto& [path, sprite] : made_) sprite->destroy();
    }

    // The sprite for `path`: the manager's, the one made for an earlier
    // member, or a new one, loaded now (which throws when the image cannot
    // be). Null when the manager holds something else under the path.
    std::shared_ptr<QIRNO_Sprite> take(const TextureEntry& entry, const std::string& path) {
        std::shared_ptr<QIRNO_Sprite> sprite;
        if (const auto stored = manager_.peek(path)) {
            sprite = std::dynamic_pointer_cast<QIRNO_Sprite>(stored);
        } else if (const auto it = made_.find(path); it != made_.end()) {
            sprite = it->second;
        } else {
            sprite = std::make_shared<QIRNO_Sprite>(path, entry.sha1);
            made_.emplace(path, sprite);
            uses_.push_back({path, true});
            return sprite;
        }
        if (sprite)
            uses_.push_back({path, false});
        return sprite;
    }

    // Stores the new sprites and takes a reference for every later use, as
    // the manager's own hand-outs do.
    void commit() {
        for (const auto& [path, first] : uses_) {
            if (first)
                manager_.add(path, made_.at(path));
            else
                manager_.get(path);
        }
        committed_ = true;
    }

private:
    struct Use {
        std::string path;
        // the use that made the sprite: it carries the constructor's reference
        bool first;
    };
    QIRNO_ResourceManager& manager_;
    std::map<std::string, std::shared_ptr<QIRNO_Sprite>> made_;
    std::vector<Use> uses_;
    bool committed_ = false;
};

// The material of a checked file; every fault throws a QIRNO_Exception
// naming it, with the manager as it was.
std::shared_ptr<QIRNO_Resource> load_checked(QIRNO_ResourceManager& manager, const std::string& path,
                                             const std::optional<std::string>& sha1) {
    // one read: the digest checked is the one of the bytes parsed, however
    // the file changes meanwhile; the engine gives no digest for a missing
    // file, so it cannot match
    if (!gm::file_exists(path))
        throw QIRNO_Exception(sha1 ? "SHA1 does not match!" : "File " + path + " does not exist!");
    const gm::UniqueBuffer bytes(gm::buffer_load(path));
    if (bytes.is_none())
        throw QIRNO_Exception("File " + path + " could not be read!");
    const auto content = gm::buffer_get_bytes(bytes.get());
    if (sha1 &&
        gm::sha1_string_utf8(std::string(reinterpret_cast<const char*>(content.data()), content.size())) != *sha1)
        throw QIRNO_Exception("SHA1 does not match!");

    nlohmann::json document;
    try {
        document = qirno_json_parse_file_bytes(content, path);
    } catch (const nlohmann::json::exception&) {
        throw QIRNO_Exception("File " + path + " is not valid JSON!");
    }
    if (!document.is_object())
        throw QIRNO_Exception("File " + path + " does not hold a JSON object!");

    const auto nameIt = document.find("__MaterialName");
    const std::string name = nameIt != document.end() && nameIt->is_string() ? nameIt->get<std::string>() : "";
    if (name.empty() || !material_file_registered(name))
        throw QIRNO_Exception("Material \"" + name + "\" does not exist!");

    // every entry is checked before any image loads
    const auto texturesIt = document.find("__Textures");
    std::vector<std::pair<std::string, TextureEntry>> entries;
    if (texturesIt != document.end()) {
        if (!texturesIt->is_object())
            throw QIRNO_Exception("Invalid \"__Textures\" in " + path + "!");
        for (const auto& [member, value] : texturesIt->items()) {
            auto entry = texture_entry(value);
            if (!entry)
                throw QIRNO_Exception("Invalid texture \"" + member + "\" in " + path + "!");
            entries.emplace_back(member, std::move(*entry));
        }
    }

    PendingTextures pending(manager);
    MaterialFileTextures textures;
    // a file named without a folder lies in the working folder: resolved
    // against "" its "./" textures would be looked for under the root (which
    // is right only for a file named at the root, "/m.qimat")
    const std::string file = qirno_path_get_absolute(path);
    const std::string folder = gm::filename_path(file).empty() ? gm::working_directory() : gm::filename_dir(file);
    for (const auto& [member, entry] : entries) {
        const std::string texturePath = qirno_path_get_absolute(entry.path, folder);
        const auto sprite = pending.take(entry, texturePath);
        if (sprite == nullptr)
            throw QIRNO_Exception("Texture " + texturePath + " is not an image!");
        textures[member] = sprite;
    }
    std::shared_ptr<QIRNO_Resource> material;
    // a key of the wrong kind or value is named by the materials; the file
    // is named here
    try {
        material = material_file_instantiate(name, document, textures);
    } catch (const QIRNO_Exception& error) {
        throw QIRNO_Exception("Invalid material file " + path + ": " + error.Message);
    }
    pending.commit();
    return material;
}

} // namespace

std::shared_ptr<QIRNO_Resource> load_material_file(QIRNO_ResourceManager& manager, const std::string& path,
                                                   const std::optional<std::string>& sha1,
                                                   const QIRNO_LoadCallback& callback) {
    // every fault reaches the callback alike, a texture that cannot be loaded
    // as well as a file that is not JSON; the callback runs outside the
    // capture, so a callback that throws is not called twice
    std::string fault;
    try {
        return load_checked(manager, path, sha1);
    } catch (const QIRNO_Exception& error) {
        fault = error.Message;
    } catch (const std::exception& error) {
        // an engine fault (gm::Error) or std::bad_alloc
        fault = error.what();
    }
    return refuse(callback, fault);
}

} // namespace qirno::detail
