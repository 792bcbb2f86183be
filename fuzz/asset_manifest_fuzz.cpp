// Arbitrary bytes as an asset manifest, read in place of every manifest file
// on top of a small one read before. A manifest it refuses is refused with a
// gm::Error and leaves the entries as they were; a manifest it accepts,
// written back out as a manifest of its entries and read again, gives the
// same entries in the same order.
#include "engine/core/asset_manifest.hpp"
#include "engine/core/error.hpp"

#include "scratch_folder.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Everything a manifest says about an entry (not where it came from).
bool same_entries(const std::vector<gm::AssetEntry>& a, const std::vector<gm::AssetEntry>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const gm::AssetEntry& x = a[i];
        const gm::AssetEntry& y = b[i];
        if (x.kind != y.kind || x.index != y.index || x.name != y.name || x.files != y.files || x.size != y.size ||
            x.frames != y.frames || x.xorigin != y.xorigin || x.yorigin != y.yorigin || x.defines != y.defines)
            return false;
    }
    return true;
}

std::string manifest_text(const std::vector<gm::AssetEntry>& entries) {
    nlohmann::json assets = nlohmann::json::array();
    for (const gm::AssetEntry& e : entries)
        assets.push_back({{"kind", e.kind},
                          {"index", e.index},
                          {"name", e.name},
                          {"files", e.files},
                          {"size", e.size},
                          {"frames", e.frames},
                          {"xorigin", e.xorigin},
                          {"yorigin", e.yorigin},
                          {"defines", e.defines}});
    return nlohmann::json{{"assets", assets}}.dump();
}

void write_file(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        std::abort();
}

// A folder of this process's own for the three manifests.
std::string folder() { return fuzz_scratch_folder("qirno-fuzz-manifest-").string(); }

const char baseline[] =
    R"({"assets": [)"
    R"({"kind": "sprite", "index": 3, "name": "SprBefore", "files": ["Sprites/a.png"], "frames": 2},)"
    R"({"kind": "font", "index": 0, "name": "FntBefore", "files": ["Fonts/a.ttf"], "size": 18}]})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string before = folder() + "/before.json", input = folder() + "/input.json",
                      again = folder() + "/again.json";
    write_file(before, baseline, sizeof baseline - 1);
    gm::detail::asset_manifest_load(before);
    const std::vector<gm::AssetEntry> known = gm::detail::asset_manifest();

    write_file(input, data, size);
    std::vector<gm::AssetEntry> read;
    try {
        gm::detail::asset_manifest_load(input);
        read = gm::detail::asset_manifest();
    } catch (const gm::Error&) {
        if (!same_entries(gm::detail::asset_manifest(), known))
            std::abort();
        return 0;
    }
    for (const gm::AssetEntry& e : read)
        if (e.source != input || e.index < 0 || e.index > gm::asset_index_max || e.frames < 1)
            std::abort();

    const std::string text = manifest_text(read);
    write_file(again, text.data(), text.size());
    try {
        gm::detail::asset_manifest_load(again);
    } catch (const gm::Error&) {
        std::abort();
    }
    if (!same_entries(gm::detail::asset_manifest(), read))
        std::abort();
    return 0;
}
