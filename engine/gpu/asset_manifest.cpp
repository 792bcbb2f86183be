/*
 * Finds the data folder and turns its assets.json into a checked list of entries. The first
 * asset_manifest call parses the file and later calls share the stored list. asset_manifest_load
 * fills the same store, so when it runs first the data folder is not looked up for the manifest.
 */
#include "engine/gpu/asset_manifest.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/error.hpp"

namespace gm {
namespace {

// An empty optional means nothing was read yet, which differs from a list with no entries: after a
// missing file the empty list is stored and the file is not tried again.
std::optional<std::vector<AssetEntry>>& manifest() {
    static std::optional<std::vector<AssetEntry>> instance;
    return instance;
}

std::vector<AssetEntry> parse(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return {};
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        // The library's exception becomes an Error, so callers have one type to catch.
        throw Error("asset manifest " + path + " is not valid JSON: " + e.what());
    }
    if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array())
        throw Error("asset manifest " + path + " has no \"assets\" array");
    std::vector<AssetEntry> entries;
    for (std::size_t i = 0; i < doc["assets"].size(); ++i) {
        const auto& item = doc["assets"][i];
        const std::string where = "asset manifest " + path + ", entry " + std::to_string(i);
        // The order of the tests matters: item is const, and [] with a missing key is undefined
        // there, so each contains comes before its lookup. The integer test takes 2 but refuses
        // 2.0.
        if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string() || !item.contains("index") ||
            !item["index"].is_number_integer() || !item.contains("name") || !item["name"].is_string())
            throw Error(where + ": needs a string \"kind\", an integer \"index\" and a string \"name\"");
        AssetEntry entry;
        entry.kind = item["kind"].get<std::string>();
        entry.index = item["index"].get<int>();
        entry.name = item["name"].get<std::string>();
        if (entry.index < 0)
            throw Error(where + ": negative index " + std::to_string(entry.index));
        if (item.contains("files")) {
            if (!item["files"].is_array())
                throw Error(where + ": \"files\" is not an array");
            for (const auto& file : item["files"]) {
                if (!file.is_string())
                    throw Error(where + ": a file name is not a string");
                entry.files.push_back(file.get<std::string>());
            }
        }
        if (item.contains("size")) {
            if (!item["size"].is_number())
                throw Error(where + ": \"size\" is not a number");
            entry.size = item["size"].get<double>();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

std::string data_directory() {
    // a folder named by hand must be there: falling back to another would hide the mistake
    if (const char* dir = std::getenv("QIRNO_DATA_DIR"); dir && *dir) {
        std::error_code error;
        if (!std::filesystem::is_directory(dir, error))
            throw Error(std::string("no data folder: QIRNO_DATA_DIR is ") + dir + ", which is not a folder");
        return dir;
    }
    std::error_code error;
    // The error_code forms report failure without throwing, so each case gets its own message
    // here.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw Error("no data folder: QIRNO_DATA_DIR is not set and /proc/self/exe cannot be read: " + error.message());
    // The folder sits beside the program file, not in the working directory: /opt/game/run gives
    // /opt/game/Data.
    const std::filesystem::path beside = program.parent_path() / "Data";
    if (!std::filesystem::is_directory(beside, error))
        throw Error("no data folder: QIRNO_DATA_DIR is not set and " + beside.string() + " does not exist");
    return beside.string();
}

namespace detail {

const std::vector<AssetEntry>& asset_manifest() {
    // If parse throws, nothing is stored and the next call tries again.
    if (!manifest())
        manifest() = parse(data_directory() + "/assets.json");
    return *manifest();
}

// Returns copies, which stay valid when another manifest is loaded; references into
// asset_manifest's list may not.
std::vector<AssetEntry> asset_manifest_of_kind(const std::string& kind) {
    std::vector<AssetEntry> out;
    for (const auto& entry : asset_manifest())
        if (entry.kind == kind)
            out.push_back(entry);
    return out;
}

// parse finishes before the assignment, so a malformed file leaves the current manifest in place.
void asset_manifest_load(const std::string& path) { manifest() = parse(path); }

} // namespace detail

} // namespace gm
