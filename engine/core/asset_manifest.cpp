/*
 * Keeps the table of assets named by code and by JSON manifests, in the ManifestState of the core
 * state. The registered entries, library names, added paths and optional replacement are the
 * sources, and entries is their checked merge, current only while read is true. A change either
 * goes through change_now, which rebuilds the merge on a copy and stores it on success, or clears
 * the flag so that asset_manifest rebuilds on the next lookup. Both entries from code and entries
 * from files pass through append, which holds the rules. References and pointers from lookups
 * point into the state, so a later change can leave them dangling.
 */
#include "engine/core/asset_manifest.hpp"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/asset_files.hpp"
#include "engine/core/asset_manifest_state.hpp"
#include "engine/core/core_state.hpp"
#include "engine/core/error.hpp"
#include "engine/core/json.hpp"

namespace gm {
namespace {

using detail::ManifestState;

ManifestState& state() { return detail::core_state().manifests; }

std::string describe(const AssetEntry& entry) {
    return entry.kind + " " + std::to_string(entry.index) + " \"" + entry.name + "\" (" + entry.source + ")";
}

// The ranges are spelled out, so the locale has no say. "A_1" passes; "1A", "A B" and an empty
// name do not.
bool is_identifier(const std::string& name) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !letter(name[0]))
        return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// An entry's own faults: its index, its file names and its defines.
void check_entry(const std::string& where, const AssetEntry& entry) {
    // Entries from code have their index checked only here; parse has already tested its own
    // before narrowing it to int.
    if (entry.index < 0 || entry.index > asset_index_max)
        throw Error(where + ": index " + std::to_string(entry.index) + " of " + entry.kind + " " + entry.name +
                    " is outside 0 to " + std::to_string(asset_index_max));
    for (const std::string& file : entry.files)
        if (const std::string fault = detail::asset_file_name_fault(file); !fault.empty())
            throw Error(where + ": " + entry.kind + " " + entry.name + " names " + fault);
    // a plain identifier only: anything else would put lines of its own into
    // the shader's source
    for (const std::string& name : entry.defines)
        if (!is_identifier(name))
            throw Error(where + ": define \"" + name + "\" of " + entry.kind + " " + entry.name +
                        " is not an identifier");
}

// Appends an entry, refusing a second one at the same kind and index.
void append(std::vector<AssetEntry>& entries, const std::string& where, AssetEntry entry) {
    // Both checks throw before anything is pushed, so a refused entry leaves the list as it was.
    // Only the pair of kind and index must be unique; names may repeat.
    check_entry(where, entry);
    for (const AssetEntry& other : entries)
        if (other.kind == entry.kind && other.index == entry.index)
            throw Error(where + ": " + entry.kind + " index " + std::to_string(entry.index) + " of \"" + entry.name +
                        "\" is already used by " + describe(other));
    entries.push_back(std::move(entry));
}

// Entries are appended as they are read, so a fault in the fifth leaves the first four in the
// list. The caller must therefore pass a list it drops on an error, as read_all does with its
// local one.
void parse(std::vector<AssetEntry>& entries, const std::string& path) {
    const std::string text = detail::asset_file_read_text("asset manifest", path, detail::asset_manifest_bytes_max);
    const nlohmann::json doc = json_parse_text("asset manifest " + path, text);
    if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array())
        throw Error("asset manifest " + path + " has no \"assets\" array");
    for (std::size_t i = 0; i < doc["assets"].size(); ++i) {
        const auto& item = doc["assets"][i];
        const std::string where = "asset manifest " + path + ", entry " + std::to_string(i);
        // Each contains test must stand before the lookup of its key: the document is const, and a
        // const lookup of a key that is absent is undefined in this library.
        if (!item.is_object() || !item.contains("kind") || !item["kind"].is_string() || !item.contains("index") ||
            !item["index"].is_number_integer() || !item.contains("name") || !item["name"].is_string())
            throw Error(where + ": needs a string \"kind\", an integer \"index\" and a string \"name\"");
        AssetEntry entry;
        entry.kind = item["kind"].get<std::string>();
        entry.name = item["name"].get<std::string>();
        entry.source = path;
        // read wide, so that a large index is refused rather than wrapped
        const auto& index = item["index"];
        // The parser stores a non-negative integer as unsigned. Read signed, 18446744073709551615
        // would become -1, so it is tested here first and the message shows the number as written.
        if (index.is_number_unsigned() && index.get<std::uint64_t>() > static_cast<std::uint64_t>(asset_index_max))
            throw Error(where + ": index " + std::to_string(index.get<std::uint64_t>()) + " of " + entry.kind + " " +
                        entry.name + " is outside 0 to " + std::to_string(asset_index_max));
        const std::int64_t wide = index.get<std::int64_t>();
        if (wide < 0 || wide > asset_index_max)
            throw Error(where + ": index " + std::to_string(wide) + " of " + entry.kind + " " + entry.name +
                        " is outside 0 to " + std::to_string(asset_index_max));
        entry.index = static_cast<int>(wide);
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
        if (item.contains("defines")) {
            if (!item["defines"].is_array())
                throw Error(where + ": \"defines\" is not an array");
            for (const auto& name : item["defines"]) {
                if (!name.is_string())
                    throw Error(where + ": define " + json_excerpt(name) + " of " + entry.kind + " " + entry.name +
                                " is not a string");
                entry.defines.push_back(name.get<std::string>());
            }
        }
        // sprites: the frame count of the strip and the origin
        const auto whole = [&](const char* key, std::int64_t lo, int& into) {
            // An absent key keeps the entry's default: one frame, or an origin of 0.
            if (!item.contains(key))
                return;
            const auto& value = item[key];
            // an unsigned value beyond the signed range would wrap when read signed
            const bool fits = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(asset_index_max) &&
                                        static_cast<std::int64_t>(value.get<std::uint64_t>()) >= lo
                                  : value.is_number_integer() && value.get<std::int64_t>() >= lo &&
                                        value.get<std::int64_t>() <= asset_index_max;
            // A float is refused even when whole, such as 2.0. With -3, "xorigin" passes, since
            // its lower bound is -65535, while "frames" fails, since its bound is 1.
            if (!fits)
                throw Error(where + ": \"" + key + "\" of " + entry.kind + " " + entry.name + " is " +
                            json_excerpt(value) + ", not a whole number from " + std::to_string(lo) + " to " +
                            std::to_string(asset_index_max));
            into = static_cast<int>(value.get<std::int64_t>());
        };
        whole("frames", 1, entry.frames);
        whole("xorigin", -asset_index_max, entry.xorigin);
        whole("yorigin", -asset_index_max, entry.yorigin);
        append(entries, where, std::move(entry));
    }
}

// Every entry as the state names them, or a gm::Error with the state as it
// was; the code's entries first, so that a manifest's clash names its own
// entry.
std::vector<AssetEntry> read_all(const ManifestState& s) {
    std::vector<AssetEntry> entries;
    for (const AssetEntry& entry : s.registered)
        append(entries, "asset " + entry.name + " (" + entry.source + ")", entry);
    // A replacement ends the reading here: the data folder is not even looked up, so this works
    // where there is none.
    if (s.replacement) {
        parse(entries, *s.replacement);
        return entries;
    }
    // From here on a data folder is required, even with no library manifest named, because
    // assets.json is read from it. Later files are checked against earlier ones, so in a clash the
    // later one is named as the offender.
    const std::string folder = data_directory();
    for (const std::string& relative : s.library) parse(entries, folder + "/" + relative);
    parse(entries, folder + "/assets.json");
    for (const std::string& path : s.added) parse(entries, path);
    return entries;
}

// Applies a change to the state and reads everything again at once; a
// refused read puts the state back.
template <typename Change>
void change_now(Change change) {
    // The change and the reading work on a copy, and the live state is assigned last. If an added
    // manifest clashes, read_all throws while only the copy holds its path, and lookups go on with
    // the old entries.
    ManifestState& s = state();
    ManifestState next = s;
    change(next);
    next.entries = read_all(next);
    next.read = true;
    s = std::move(next);
}

} // namespace

// The environment is read on each call and nothing is cached. A variable set to an empty text
// counts as not set.
std::string data_directory() {
    // a folder named by hand must be there: falling back to another would hide the mistake
    if (const char* dir = std::getenv("QIRNO_DATA_DIR"); dir && *dir) {
        std::error_code error;
        if (!std::filesystem::is_directory(dir, error))
            throw Error(std::string("no data folder: QIRNO_DATA_DIR is ") + dir + ", which is not a folder");
        return dir;
    }
    std::error_code error;
    // On Linux this link names the running program, so /opt/game/run leads to /opt/game/Data
    // whatever the working folder is.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw Error("no data folder: QIRNO_DATA_DIR is not set and /proc/self/exe cannot be read: " + error.message());
    const std::filesystem::path beside = program.parent_path() / "Data";
    // This call gives false on an error too, so the error code needs no look of its own.
    if (!std::filesystem::is_directory(beside, error))
        throw Error("no data folder: QIRNO_DATA_DIR is not set and " + beside.string() + " does not exist");
    return beside.string();
}

std::string data_file(const std::string& path) {
    const std::string prefix = "Data/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return path;
    // The folder may be relative when it comes from the environment, hence the call to absolute.
    // With the folder /srv/x, "Data/a/b.png" becomes /srv/x/a/b.png.
    return (std::filesystem::absolute(data_directory()) / path.substr(prefix.size())).string();
}

void asset_manifest_add(const std::string& path) {
    ManifestState& s = state();
    // Paths are compared as text, so "a.json" and "./a.json" count as two files, and the second is
    // refused as soon as one of its entries meets its twin.
    for (const std::string& added : s.added)
        if (added == path)
            return;
    change_now([&](ManifestState& next) { next.added.push_back(path); });
}

void asset_register(AssetEntry entry) {
    ManifestState& s = state();
    if (entry.source.empty())
        entry.source = "built in";
    // A repeat is told by kind, index, name and files. The image function cannot be compared, and
    // a difference in the other fields is not noticed: the first entry stays as it is.
    for (const AssetEntry& other : s.registered)
        if (other.kind == entry.kind && other.index == entry.index && other.name == entry.name &&
            other.files == entry.files)
            return;
    // a clash with another registered entry is refused now; one with a
    // manifest when the manifests are read, or now when they already are
    std::vector<AssetEntry> known = s.read ? s.entries : s.registered;
    // The check runs on a copy, so a refusal leaves both lists untouched. Before the first read
    // the copy serves the check alone; after it, the copy becomes the new merged list and no file
    // is read again.
    append(known, "asset " + entry.name + " (" + entry.source + ")", entry);
    s.registered.push_back(entry);
    if (s.read)
        s.entries = std::move(known);
}

namespace detail {

const std::vector<AssetEntry>& asset_manifest() {
    // An empty change is enough to make change_now read everything. If that throws, read stays
    // false and the next call tries again.
    if (!state().read)
        change_now([](ManifestState&) {});
    return state().entries;
}

// These are copies, so they outlast later changes to the table.
std::vector<AssetEntry> asset_manifest_of_kind(const std::string& kind) {
    std::vector<AssetEntry> out;
    for (const auto& entry : asset_manifest())
        if (entry.kind == kind)
            out.push_back(entry);
    return out;
}

// The pointer is good until the table is next changed. Null means no such entry; manifests that
// cannot be read throw instead.
const AssetEntry* asset_find(const std::string& kind, std::int64_t index) {
    for (const auto& entry : asset_manifest())
        if (entry.kind == kind && entry.index == index)
            return &entry;
    return nullptr;
}

// The pointer leads into the registered list, which a later asset_register may move.
const AssetEntry* asset_registered(const std::string& kind, std::int64_t index) {
    for (const auto& entry : state().registered)
        if (entry.kind == kind && entry.index == index)
            return &entry;
    return nullptr;
}

void asset_manifest_add_library(const std::string& relative) {
    ManifestState& s = state();
    for (const std::string& known : s.library)
        if (known == relative)
            return;
    // read_all joins this name to the data folder without a check, so it has to be refused here.
    if (const std::string fault = asset_file_name_fault(relative); !fault.empty())
        throw Error("library asset manifest: " + fault);
    s.library.push_back(relative);
    // Only the flag is cleared. The old entries stay in place until the next lookup, and
    // asset_register meanwhile checks against the registered list alone.
    s.read = false;
}

void asset_manifest_load(const std::string& path) {
    change_now([&](ManifestState& next) {
        // The added paths go as well, so a later reset does not bring them back. If the new file
        // is refused, they and any earlier replacement remain.
        next.replacement = path;
        next.added.clear();
    });
}

// Registered entries and library names are kept. Nothing is read here, so a faulty manifest shows
// up at the next lookup.
void asset_manifest_reset() {
    ManifestState& s = state();
    s.replacement.reset();
    s.added.clear();
    s.read = false;
    s.entries.clear();
}

} // namespace detail

} // namespace gm
