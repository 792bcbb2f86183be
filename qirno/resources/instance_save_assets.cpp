/*
 * Translates between asset indices and names for saved property values. Objects and rooms are
 * looked up in the game's own registries, the other kinds in the asset manifest by a kind string.
 * A failed lookup gives an empty name or -1, not an exception.
 */
#include "qirno/resources/instance_save_assets.hpp"

#include "engine/game/object_registry.hpp"
#include "engine/game/room.hpp"
#include "engine/core/asset_manifest.hpp"

#include <cmath>

namespace qirno::detail {

namespace {

// The manifest's kind for the asset types the game runtime does not hold
// itself (objects and rooms are registered in code).
const char* manifest_kind(QIRNO_EPropertyType type) {
    // Objects and rooms have no entry here, so both callers deal with them first.
    switch (type) {
    case QIRNO_EPropertyType::GMFont: return "font";
    case QIRNO_EPropertyType::GMPath: return "path";
    case QIRNO_EPropertyType::GMScript: return "script";
    case QIRNO_EPropertyType::GMShader: return "shader";
    case QIRNO_EPropertyType::GMSound: return "sound";
    case QIRNO_EPropertyType::GMSprite: return "sprite";
    case QIRNO_EPropertyType::GMTileSet: return "tileset";
    case QIRNO_EPropertyType::GMTimeline: return "timeline";
    default: return nullptr;
    }
}

} // namespace

bool save_type_is_asset(QIRNO_EPropertyType type) {
    // Relies on the enum's order: an asset type placed outside this range would not be treated as
    // one.
    return type >= QIRNO_EPropertyType::GMFont && type <= QIRNO_EPropertyType::GMTimeline;
}

std::string save_asset_name(QIRNO_EPropertyType type, double index) {
    // Written as a negated comparison so that NaN is refused too. The bound keeps the cast within
    // int range, and a fraction such as 2.5 names no asset.
    if (!(std::fabs(index) < 1e9) || index != std::floor(index))
        return "";
    const int i = static_cast<int>(index);
    if (type == QIRNO_EPropertyType::GMObject)
        return gm::object_exists(i) ? gm::object_get_name(i) : "";
    if (type == QIRNO_EPropertyType::GMRoom)
        return gm::room_exists(i) ? gm::room_get_name(i) : "";
    const char* kind = manifest_kind(type);
    // The kind is compared as well, since assets of different kinds can share an index.
    for (const gm::AssetEntry& entry : gm::detail::asset_manifest())
        if (entry.index == i && entry.kind == kind)
            return entry.name;
    return "";
}

double save_asset_index(QIRNO_EPropertyType type, const std::string& name) {
    if (name.empty())
        return -1;
    if (type == QIRNO_EPropertyType::GMObject)
        return gm::object_get_index(name);
    if (type == QIRNO_EPropertyType::GMRoom) {
        // Walks up from 0 and stops at the first index without a room, so it relies on room
        // indices having no gaps.
        for (int room = 0; gm::room_exists(room); ++room)
            if (gm::room_get_name(room) == name)
                return room;
        return -1;
    }
    const char* kind = manifest_kind(type);
    for (const gm::AssetEntry& entry : gm::detail::asset_manifest())
        if (entry.name == name && entry.kind == kind)
            return entry.index;
    return -1;
}

} // namespace qirno::detail
