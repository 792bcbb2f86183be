/*
 * Builds the player: fields, flashlight, camera, material, animations and the animation state
 * machine. on_create starts the loads and hands the animations straight to the states, while
 * static callbacks add timed events such as Footstep, ChainPunch and PickUp when a load completes.
 * Those events reach handlers registered on the animation player or on a single state. Looping
 * states are left through OnUpdate or machineOnPreUpdate, and one-shot states normally through
 * their end event. The order matters: base set-up first, then animations, states and finally the
 * machine's start.
 */
#include "demo/actors/animation_loads.hpp"
#include "demo/actors/player.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/library_helpers.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

namespace {

void add_punch_events(const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
    // When the load yields no animation, no events are added. ChainPunch falls a quarter of the
    // way through: a Duration of 24 puts it at 6.
    if (auto punch = loaded_animation(error, result))
        punch->add_event(3, "Footstep").add_event(gm::round(punch->Duration / 4.0), "ChainPunch");
}

// Listeners receive two values; this wraps a handler that needs neither.
QIRNO_IEventListener::Listener ignoring_arguments(std::function<void()> handler) {
    return [handler = std::move(handler)](const gm::Value&, const gm::Value&) { handler(); };
}

} // namespace

std::shared_ptr<QIRNO_Resource> OPlayer::createMatPlayer() {
    // the clone keeps the depth pass the default material carries, so the
    // player is in the depth picture and the ambient occlusion like every
    // other character
    auto material = clone_of(run_default_material());
    material->set_shader(QIRNO_ERenderPass::Id, qirno_builtin_shader_instance_id());
    material->set_shader(QIRNO_ERenderPass::Shadows, qirno_builtin_shader_depth());
    // The skin is drawn at random when the material is created, and the resource manager keeps it,
    // so a later player in the same run looks the same.
    material->BaseOpacity = sprite_texture(sprite_character, gm::choose(0, 1));
    return material;
}

void OPlayer::onAnimPunchLeftLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation) {
    add_punch_events(error, animation);
}

void OPlayer::onAnimPunchRightLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation) {
    add_punch_events(error, animation);
}

void OPlayer::onAnimInteractGroundLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation) {
    // The item changes hands at this event, not when the animation ends, so
    // stateInteractGroundOnPickUp depends on it being added.
    if (auto pickUp = loaded_animation(error, animation))
        pickUp->add_event(52, "PickUp");
}

void OPlayer::onAnimRunLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation) {
    // The loop has two footfalls; the walk below places its second one later, at 32.
    if (auto run = loaded_animation(error, animation))
        run->add_event(0, "Footstep").add_event(16, "Footstep");
}

void OPlayer::onAnimWalkLoaded(const QIRNO_Exception* error, const QIRNO_LoadResult& animation) {
    if (auto walk = loaded_animation(error, animation))
        walk->add_event(0, "Footstep").add_event(32, "Footstep");
}

void OPlayer::onChainPunch() { chainPunch = true; }

void OPlayer::on_create() {
    // Must run first: the animation player and state machine used below are not made in this
    // method.
    OCharacter::on_create();
    speedRun = 1.75;
    pickupTarget.reset();
    ammo = 0.0;
    aiming = false;
    matrixGun = gm::matrix_build_identity();
    punchRight = true;
    chainPunch = false;

    flashlight = std::make_shared<QIRNO_SpotLight>();
    flashlight->CastShadows = true;
    flashlight->Range = 300;
    flashlight->Color->Alpha = 0.5;
    flashlight->AngleInner = 15;
    flashlight->AngleOuter = 30;
    // Adds the light to the engine's list, from which on_clean_up removes it.
    qirno_light_punctual_add(flashlight);

    zoomIdle = 50.0;
    zoomAim = 5.0;

    camera = std::make_shared<QIRNO_Camera>();
    camera->FollowObject = id();
    camera->FollowFactor = 0.25;
    camera->Offset = QIRNO_Vec3(10.0, 0.0, 25.0);
    camera->Zoom = zoomIdle;
    camera->MouseSensitivity = 0.75;

    // createMatPlayer runs only when the manager has no matPlayer yet; the cast gives null if the
    // stored resource is of another type.
    matPlayer = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(
        run_resource_manager().get_or_add("matPlayer", &OPlayer::createMatPlayer));
    drawMaterials_ = {matPlayer};

    animAim = load_animation("Data/Assets/Character/Character_Aim.qianim");
    animShoot = load_animation("Data/Assets/Character/Character_Shoot.qianim");
    animPunchLeft = load_animation("Data/Assets/Character/Character_PunchLeft.qianim", &OPlayer::onAnimPunchLeftLoaded);
    animPunchRight =
        load_animation("Data/Assets/Character/Character_PunchRight.qianim", &OPlayer::onAnimPunchRightLoaded);
    animIdle = load_animation("Data/Assets/Character/Character_Idle.qianim");
    animInteractGround =
        load_animation("Data/Assets/Character/Character_Interact_ground.qianim", &OPlayer::onAnimInteractGroundLoaded);
    animJump = load_animation("Data/Assets/Character/Character_Jump.qianim");
    animRun = load_animation("Data/Assets/Character/Character_Run.qianim", &OPlayer::onAnimRunLoaded);
    animWalk = load_animation("Data/Assets/Character/Character_Walk.qianim", &OPlayer::onAnimWalkLoaded);

    // Looked up by id at the time of the event, so nothing happens if the player is gone.
    animationPlayer->on_event("ChainPunch", ignoring_arguments([id = id()] {
                                  if (auto* player = gm::instance_find<OPlayer>(id))
                                      player->onChainPunch();
                              }));

    // the machine and its states are the player's and go with it at Clean
    // Up, so they may hold it directly
    QIRNO_AnimationStateMachine& machine = *animationStateMachine;
    machine.OnEnter = [this](QIRNO_StateMachine&) { machineOnEnter(); };
    machine.OnPreUpdate = [this](QIRNO_StateMachine&, double) { machineOnPreUpdate(); };

    auto make_state = [&](const char* name, const std::shared_ptr<QIRNO_Animation>& animation, bool loop) {
        return std::make_shared<QIRNO_AnimationState>(name, animation, loop);
    };
    stateIdle = make_state("Idle", animIdle, true);
    stateIdle->OnUpdate = [this](QIRNO_State&) { stateIdleOnUpdate(); };
    machine.add_state(stateIdle);

    stateWalk = make_state("Walk", animWalk, true);
    stateWalk->OnUpdate = [this](QIRNO_State&) { stateWalkOnUpdate(); };
    machine.add_state(stateWalk);

    stateRun = make_state("Run", animRun, true);
    stateRun->OnUpdate = [this](QIRNO_State&) { stateRunOnUpdate(); };
    machine.add_state(stateRun);

    stateJump = make_state("Jump", animJump, true);
    stateJump->OnUpdate = [this](QIRNO_State&) { stateJumpOnUpdate(); };
    machine.add_state(stateJump);

    stateAim = make_state("Aim", animAim, true);
    stateAim->OnUpdate = [this](QIRNO_State&) { stateAimOnUpdate(); };
    machine.add_state(stateAim);

    // Plays once and has no OnUpdate, so its end event is its own way out.
    stateShoot = make_state("Shoot", animShoot, false);
    stateShoot->on_event(QIRNO_AnimationPlayer::EventEnd, ignoring_arguments([this] { stateShootOnAnimationEnd(); }));
    machine.add_state(stateShoot);

    // Without an OnUpdate rule, a punch is not turned into Run by its lunge speed of 2.0, which is
    // above speedRun.
    statePunchLeft = make_state("PunchLeft", animPunchLeft, false);
    statePunchLeft->on_event(QIRNO_AnimationPlayer::EventEnd,
                             ignoring_arguments([this] { statePunchOnAnimationEnd(); }));
    machine.add_state(statePunchLeft);

    statePunchRight = make_state("PunchRight", animPunchRight, false);
    statePunchRight->on_event(QIRNO_AnimationPlayer::EventEnd,
                              ignoring_arguments([this] { statePunchOnAnimationEnd(); }));
    machine.add_state(statePunchRight);

    // Turns the player toward the item while it plays, takes the item at PickUp and returns to
    // idle at the end.
    stateInteractGround = make_state("InteractGround", animInteractGround, false);
    stateInteractGround->OnUpdate = [this](QIRNO_State&) { stateInteractGroundOnUpdate(); };
    stateInteractGround->on_event("PickUp", ignoring_arguments([this] { stateInteractGroundOnPickUp(); }));
    stateInteractGround->on_event(QIRNO_AnimationPlayer::EventEnd,
                                  ignoring_arguments([this] { stateInteractGroundOnAnimationEnd(); }));
    machine.add_state(stateInteractGround);

    // machineOnEnter switches to stateIdle, so the states and hooks must exist before the machine
    // starts.
    machine.start();
}

} // namespace demo
