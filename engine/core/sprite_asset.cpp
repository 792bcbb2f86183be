/*
 * Resolves an asset index to a live sprite through a cache in the core state that maps indices to
 * sprite ids. A miss takes the manifest entry and builds from its image function, or failing that
 * its first file. The cache is written last, so a throw leaves no new id behind.
 */
#include "engine/core/sprite_asset.hpp"

#include "engine/core/asset_manifest.hpp"
#include "engine/core/core_state.hpp"
#include "engine/core/error.hpp"

#include <string>

namespace gm {

Sprite sprite_asset(std::int64_t index) {
    auto& cache = detail::core_state().sprite_assets;
    // A cached id whose sprite has since been deleted fails this test; the asset is then built
    // again and its stale id overwritten.
    if (const auto it = cache.find(index); it != cache.end() && sprite_exists(Sprite(it->second)))
        return Sprite(it->second);
    const AssetEntry* entry = detail::asset_find("sprite", index);
    if (entry == nullptr)
        throw Error("sprite_asset: no sprite asset " + std::to_string(index));
    Sprite sprite;
    if (entry->image) {
        sprite = detail::sprite_create(entry->image());
    } else {
        if (entry->files.empty())
            throw Error("sprite_asset: sprite asset " + std::to_string(index) + " (" + entry->name + ") names no file");
        const std::string path = data_directory() + "/" + entry->files.front();
        sprite = sprite_add(path, entry->frames, false, false, entry->xorigin, entry->yorigin);
        if (sprite.is_none())
            throw Error("sprite_asset: sprite asset " + std::to_string(index) + " could not be loaded from " + path);
    }
    cache[index] = sprite.id;
    return sprite;
}

} // namespace gm
