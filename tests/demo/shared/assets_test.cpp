#include "demo/demo_fixture.hpp"

#include <set>
#include <string>
#include <vector>

namespace {

using DemoAssets = DemoTest;

struct Named {
    const char* kind;
    std::int64_t index;
    const char* name;
};

// Every name of demo/shared/assets.hpp and rooms.hpp beside the entry the
// data gives it.
const std::vector<Named> named = {
    {"sprite", demo::sprite_gunfire, "SprGunfire"},
    {"sprite", demo::sprite_color_grading, "SprColorGrading"},
    {"sprite", demo::sprite_zombie_mask, "SprZombieMask"},
    {"sprite", demo::sprite_character, "SprCharacter"},
    {"sprite", demo::sprite_dirt, "SprDirt"},
    {"sprite", demo::sprite_zombie, "SprZombie"},
    {"sprite", demo::sprite_reticle, "SprReticle"},
    {"sprite", demo::sprite_terrain_grass, "SprQIRNO_TerrainGrass"},
    {"sprite", demo::sprite_terrain_splatmap, "SprQIRNO_TerrainSplatmap"},
    {"sprite", demo::sprite_terrain_heightmap, "SprQIRNO_TerrainHeightmap"},
    {"sprite", demo::sprite_terrain_dirt, "SprQIRNO_TerrainDirt"},
    {"sound", demo::sound_hit0, "SndHit0"},
    {"sound", demo::sound_hit1, "SndHit1"},
    {"sound", demo::sound_gunshot0, "SndGunshot0"},
    {"sound", demo::sound_gunshot1, "SndGunshot1"},
    {"sound", demo::sound_gunshot2, "SndGunshot2"},
    {"sound", demo::sound_gunshot3, "SndGunshot3"},
    {"sound", demo::sound_gunshot4, "SndGunshot4"},
    {"sound", demo::sound_shell0, "SndShell0"},
    {"sound", demo::sound_shell1, "SndShell1"},
    {"sound", demo::sound_shell2, "SndShell2"},
    {"sound", demo::sound_shell3, "SndShell3"},
    {"sound", demo::sound_shell4, "SndShell4"},
    {"sound", demo::sound_shell5, "SndShell5"},
    {"sound", demo::sound_shell6, "SndShell6"},
    {"sound", demo::sound_shell7, "SndShell7"},
    {"sound", demo::sound_footstep0, "SndFootstep0"},
    {"sound", demo::sound_footstep1, "SndFootstep1"},
    {"sound", demo::sound_footstep2, "SndFootstep2"},
    {"sound", demo::sound_footstep3, "SndFootstep3"},
    {"sound", demo::sound_footstep4, "SndFootstep4"},
    {"sound", demo::sound_footstep5, "SndFootstep5"},
    {"sound", demo::sound_footstep6, "SndFootstep6"},
    {"sound", demo::sound_footstep7, "SndFootstep7"},
    {"sound", demo::sound_footstep8, "SndFootstep8"},
    {"sound", demo::sound_footstep9, "SndFootstep9"},
    {"sound", demo::sound_swing0, "SndSwing0"},
    {"sound", demo::sound_punch0, "SndPunch0"},
    {"font", demo::font_medium.id, "FntMedium"},
    {"font", demo::font_large.id, "FntLarge"},
    {"font", demo::font_small.id, "FntSmall"},
    {"shader", demo::shader_zombie.id, "ShZombie"},
    {"shader", demo::shader_zombie_depth.id, "ShZombieDepth"},
    {"room", demo::room_start, demo::room_names[demo::room_start]},
    {"room", demo::room_demo, demo::room_names[demo::room_demo]},
    {"room", demo::room_game_over, demo::room_names[demo::room_game_over]},
};

// Each name points at the entry of that name, so a renumbered asset in the
// data cannot leave the game playing another one.
TEST_F(DemoAssets, EachNameIsTheDatasEntryOfThatName) {
    for (const Named& asset : named) {
        SCOPED_TRACE(asset.name);
        const gm::AssetEntry* entry = gm::detail::asset_find(asset.kind, asset.index);
        ASSERT_NE(entry, nullptr) << "no " << asset.kind << " " << asset.index;
        EXPECT_EQ(entry->name, asset.name);
    }
}

// Every asset of the game's own manifests has a name in the headers: one the
// data adds and the code reaches by number fails here first. A manifest that
// gives no entry (renamed, moved) fails too, rather than pass unread.
TEST_F(DemoAssets, EveryAssetOfTheGamesDataIsNamed) {
    std::set<std::string> names;
    for (const Named& asset : named) names.insert(asset.name);
    for (const char* manifest : {"/demo/assets.json", "/demo/shaders.json", "/demo/rooms.json"}) {
        SCOPED_TRACE(manifest);
        int checked = 0;
        for (const gm::AssetEntry& entry : gm::detail::asset_manifest()) {
            if (entry.source.find(manifest) == std::string::npos)
                continue;
            ++checked;
            EXPECT_EQ(names.count(entry.name), 1u) << entry.kind << " " << entry.name << " has no name";
        }
        EXPECT_GT(checked, 0) << "no entry of the manifest was checked";
    }
}

} // namespace
