/*
 * Sets a zombie up and handles the hits it takes. The Create event places it on the terrain, gives
 * it a material of its own, loads its animations and wires the state machine to the member
 * handlers, starting the machine last. Animation events link the parts: the attack animation
 * raises "Attack" at a set frame, and the Attack state answers it. ReceiveDamage only lowers hp
 * and shows the hit; the Step and the machine's pre-update notice that hp has run out.
 */
#include "demo/actors/animation_loads.hpp"
#include "demo/actors/floating_text.hpp"
#include "demo/actors/player.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/actors/zombie_material.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/run_objects.hpp"

#include <utility>

namespace demo {

void OZombie::ReceiveDamage(double damage) {
    // Not clamped, so hp can drop below zero here; stateDeathOnEnter sets it back to 0.
    hp -= damage;
    hurt = 1.0;
    const gm::InstanceId number =
        gm::instance_create_layer(x, y, gm::layer_get_name(layer()), gm::object_index<OFloatingText>());
    // The lookup can come back null, and the hit then goes without its number.
    if (auto* text = gm::instance_find<OFloatingText>(number)) {
        text->z = z + 42.0;
        // appended in a local: GCC 12 warns of a false overlap (-Wrestrict)
        // for a literal put before a temporary string
        std::string label = "-";
        label += gm::string(damage);
        text->text = std::move(label);
    }
    const std::int64_t sound =
        gm::audio_play_sound_at(gm::choose(sound_hit0, sound_hit1), x, y, z + 30.0, 10, 200, 1, false, 1);
    // A random pitch keeps the two hit sounds from repeating exactly.
    gm::audio_sound_pitch(sound, gm::random_range(1.0, 1.5));
}

bool OZombie::playerInRange() const {
    // Height is ignored, and with no player the answer is false, so callers may use the player
    // once this returns true.
    const OPlayer* player = gm::first<OPlayer>();
    return player != nullptr && gm::real_le(gm::point_distance(x, y, player->x, player->y), reach);
}

void OZombie::onAnimWalkLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation) {
    // Events are added only when loaded_animation yields an animation.
    if (auto walk = loaded_animation(error, animation))
        walk->add_event(0, "Footstep").add_event(32, "Footstep");
}

void OZombie::onAnimAttackLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation) {
    // The name must match the one stateAttack listens for in on_create, or the swing would never
    // land.
    if (auto attack = loaded_animation(error, animation))
        attack->add_event(50, "Attack");
}

void OZombie::on_create() {
    OCharacter::on_create();
    mask_index = static_cast<int>(gm::sprite_asset(sprite_zombie_mask).id);
    // Where the terrain gives no height, the zombie starts at 0.
    z = run_terrain()->get_height(x, y).value_or(0.0);
    // The second vector holds half sizes: 5, 5 and 18 make the 10 x 10 x 36 box.
    collider = std::make_shared<QIRNO_AABBCollider>(std::make_shared<QIRNO_Vec3>(x, y, z),
                                                    std::make_shared<QIRNO_Vec3>(5.0, 5.0, 18.0));
    knockback = QIRNO_Vec3();
    dropGun = false;
    timeout = gm::random_range(500, 1000);
    timeoutAttack.reset();
    destroy = false;
    const OPlayer* player = gm::first<OPlayer>();
    // Faces the player from the start; without one the direction stays as it was, and the body is
    // turned to match.
    direction = player != nullptr ? gm::point_direction(x, y, player->x, player->y) : direction;
    directionBody = direction;
    // Starts fully dissolved, and on_step fades it in over one second; roomCreationCode sets 0 to
    // skip that.
    dissolve = 1.0;
    emitter.reset();

    using Variant = const std::shared_ptr<QIRNO_DefaultMaterial>& (*)();
    // The choice is between functions, not materials, so only the chosen variant gets built.
    const Variant variant = gm::choose<Variant>(&MatZombieMale, &MatZombieFemale);
    // Cloned because OnApply is bound to one zombie; on a shared variant, each new zombie would
    // replace the handler of the last.
    material = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(variant()->clone());
    // queues keep a recorded material alive past its zombie, so the
    // handler finds its zombie by id
    material->OnApply = [id = id()](QIRNO_Material&) {
        if (const auto* zombie = gm::instance_find<OZombie>(id))
            zombie_material_on_apply(*zombie);
    };
    drawMaterials_ = {material};

    animIdle = load_animation("Data/Assets/Character/Zombie_Idle.qianim");
    animWalk = load_animation("Data/Assets/Character/Zombie_Walk.qianim", &OZombie::onAnimWalkLoaded);
    animAttack = load_animation("Data/Assets/Character/Zombie_Attack.qianim", &OZombie::onAnimAttackLoaded);
    animDeath = load_animation("Data/Assets/Character/Zombie_Death.qianim");

    // the machine and its states are this zombie's and go with it at
    // Clean Up, so they may hold it directly
    QIRNO_AnimationStateMachine& machine = *animationStateMachine;
    machine.OnEnter = [this](QIRNO_StateMachine&) { machineOnEnter(); };
    machine.OnPreUpdate = [this](QIRNO_StateMachine&, double) { machineOnPreUpdate(); };
    machine.OnPostUpdate = [this](QIRNO_StateMachine&, double) { machineOnPostUpdate(); };

    // Shares the idle animation with stateIdle; only the handlers differ.
    stateDeactivated = std::make_shared<QIRNO_AnimationState>("Deactivated", animIdle, true);
    stateDeactivated->OnUpdate = [this](QIRNO_State&) { stateDeactivatedOnUpdate(); };
    machine.add_state(stateDeactivated);

    stateIdle = std::make_shared<QIRNO_AnimationState>("Idle", animIdle, true);
    stateIdle->OnEnter = [this](QIRNO_State&) { stateIdleOnEnter(); };
    stateIdle->OnUpdate = [this](QIRNO_State&) { stateIdleOnUpdate(); };
    machine.add_state(stateIdle);

    stateWalk = std::make_shared<QIRNO_AnimationState>("Walk", animWalk, true);
    stateWalk->OnUpdate = [this](QIRNO_State&) { stateWalkOnUpdate(); };
    machine.add_state(stateWalk);

    stateAttack = std::make_shared<QIRNO_AnimationState>("Attack", animAttack);
    stateAttack->on_event("Attack", [this](const gm::Value&, const gm::Value&) { stateAttackOnAttack(); });
    // The end of the animation is what leads out of this state, back to Idle.
    stateAttack->on_event(QIRNO_AnimationPlayer::EventEnd,
                          [this](const gm::Value&, const gm::Value&) { stateAttackOnAnimationEnd(); });
    machine.add_state(stateAttack);

    stateDeath = std::make_shared<QIRNO_AnimationState>("Death", animDeath);
    stateDeath->OnEnter = [this](QIRNO_State&) { stateDeathOnEnter(); };
    stateDeath->on_event(QIRNO_AnimationPlayer::EventEnd,
                         [this](const gm::Value&, const gm::Value&) { stateDeathOnAnimationEnd(); });
    machine.add_state(stateDeath);

    // Comes after all the states are added, since machineOnEnter switches straight to
    // stateDeactivated.
    machine.start();
}

} // namespace demo
