/*
 * Adds the actor classes to the engine's object table, with the second template argument naming
 * the parent.
 */
#include "demo/actors/actors_register.hpp"

#include "demo/actors/floating_text.hpp"
#include "demo/actors/gun.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/shell.hpp"
#include "demo/actors/zombie.hpp"

namespace demo {

void actors_register() {
    // Parents come before the objects that name them: OObject3D, then OItem, then OGun.
    gm::object_add<OObject3D>("OObject3D");
    gm::object_add<OCharacter, OObject3D>("OCharacter");
    gm::object_add<OPlayer, OCharacter>("OPlayer");
    gm::object_add<OZombie, OCharacter>("OZombie");
    gm::object_add<OItem, OObject3D>("OItem");
    gm::object_add<OGun, OItem>("OGun");
    gm::object_add<OShell, OObject3D>("OShell");
    gm::object_add<OFloatingText, OObject3D>("OFloatingText");
}

} // namespace demo
