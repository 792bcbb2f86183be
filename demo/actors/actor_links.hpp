#pragma once

// What the actors reach of the rest of the game: the globals of a game, the
// controller's shared models and batch, and the effect objects. One place,
// so that the actors' code names the game's state the same way throughout.

#include <memory>
#include <optional>

#include "qirno.hpp"

namespace demo::actor_links {

// 1 while playing, 0 while paused.
double game_speed();
// Only the player's Step writes it.
void set_game_speed(double speed);
QIRNO_Terrain& terrain();
QIRNO_ResourceManager& resource_manager();
// The library's default material with its depth-only pass, to clone from.
const QIRNO_DefaultMaterial& default_material();
// True for the day scene.
bool day();
// The engine's score: zombies killed.
void score_add(double amount);

// The controller's pistol model, drawn in the player's hand and by dropped
// guns.
std::shared_ptr<QIRNO_Model> gun_model();
// The controller's shell batch; null once the controller has cleaned up.
QIRNO_DynamicBatch* shell_batch();

// One dirt particle at a point, from the room's dirt emitter.
void dirt_spawn(const QIRNO_Vec3& position);
// A muzzle flash at a point, on a layer.
void gunfire_create(double x, double y, double z, int layer);
// A dissolve effect made at (x, y) on a layer; its id.
gm::InstanceId dissolve_create(double x, double y, int layer);
// Moves an effect object to a point; false when it no longer exists.
bool effect_move(gm::InstanceId effect, double x, double y, double z);

// The game-over room.
int room_game_over();

} // namespace demo::actor_links

namespace demo::actor_links {

// Frame `frame` of the game's sprite asset `sprite`.
gm::Texture sprite_texture(int sprite, int frame);
// The game's sprite asset `sprite` as a mask_index or sprite_index.
int sprite_id(int sprite);

} // namespace demo::actor_links
