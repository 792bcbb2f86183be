#include "tools/demo_assets/animation_clips.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace character {
namespace {

constexpr double tau = 2.0 * M_PI;

// A value keyed at phases, eased between keys (smoothstep), held before
// the first and after the last.
double keyed(double t, std::initializer_list<std::pair<double, double>> keys) {
    const std::pair<double, double>* last = nullptr;
    for (const auto& key : keys) {
        if (t <= key.first) {
            if (last == nullptr)
                return key.second;
            const double s = (t - last->first) / (key.first - last->first);
            return last->second + (key.second - last->second) * s * s * (3 - 2 * s);
        }
        last = &key;
    }
    return last != nullptr ? last->second : 0.0;
}

// Turns by limb: `forward` swings a hanging limb forwards, `out` lifts it
// away from the body's middle, for the left or right side.
void limb(Pose& p, Node n, double forward, double out = 0, double twist = 0) {
    const bool left = n == LeftUpperArm || n == LeftLowerArm || n == LeftHand || n == LeftUpperLeg ||
                      n == LeftLowerLeg || n == LeftFoot || n == LeftShoulder;
    p.turn[n] = {left ? out : -out, -forward, twist};
}
// `lean` tips an upward part forwards, `side` towards the character's
// right, `twist` turns it left.
void trunk(Pose& p, Node n, double lean, double side = 0, double twist = 0) { p.turn[n] = {side, lean, twist}; }

// Arms hang a little away from the body at rest.
void relaxed_arms(Pose& p, double forward = 4, double elbows = 10) {
    limb(p, LeftUpperArm, forward, 6);
    limb(p, RightUpperArm, forward, 6);
    limb(p, LeftLowerArm, elbows);
    limb(p, RightLowerArm, elbows);
}

// The gun arm held straight ahead, the other hand steadying it.
void aiming_arms(Pose& p, double breath) {
    trunk(p, Spine1, 0, 0, 8);
    limb(p, RightUpperArm, 88 + breath, 0, 0);
    limb(p, RightLowerArm, 4);
    limb(p, LeftUpperArm, 62 + breath, 0, -30);
    limb(p, LeftLowerArm, 45);
}

// One leg's stride: the swing of the thigh and the bend of the knee, which
// folds while the leg swings forwards through the air.
void stride(Pose& p, Node thigh, Node shin, Node foot, double phase, double swing, double knee) {
    const double s = std::cos(phase);
    limb(p, thigh, swing * s);
    const double lift = std::max(0.0, std::sin(phase));
    limb(p, shin, -(knee * lift + knee * 0.15));
    limb(p, foot, knee * 0.2 * lift - swing * 0.2 * s);
}

Pose idle(double t) {
    Pose p;
    const double b = std::sin(tau * t);
    relaxed_arms(p, 3 + b, 10 + 2 * b);
    trunk(p, Spine1, 1.5 * b);
    trunk(p, Head, -1.5 * b);
    p.shift.z = -0.01 * (1 - b);
    return p;
}

Pose walk(double t, double swing, double knee, double arms, double elbows, double lean, double bob) {
    Pose p;
    const double a = tau * t;
    stride(p, LeftUpperLeg, LeftLowerLeg, LeftFoot, a, swing, knee);
    stride(p, RightUpperLeg, RightLowerLeg, RightFoot, a + M_PI, swing, knee);
    // arms swing against the legs
    limb(p, LeftUpperArm, -arms * std::cos(a), 6);
    limb(p, RightUpperArm, arms * std::cos(a), 6);
    limb(p, LeftLowerArm, elbows + elbows * 0.5 * std::max(0.0, -std::cos(a)));
    limb(p, RightLowerArm, elbows + elbows * 0.5 * std::max(0.0, std::cos(a)));
    trunk(p, Spine, lean, 0, 0);
    trunk(p, Spine1, 0, 0, -swing * 0.2 * std::cos(a));
    // lowest as a foot strikes, at frames 0 and half way
    p.shift.z = -bob * 0.5 * (1 + std::cos(2 * a));
    return p;
}

Pose jump(double t) {
    Pose p;
    const double b = std::sin(tau * t);
    limb(p, LeftUpperLeg, 45 + 5 * b);
    limb(p, LeftLowerLeg, -70 - 5 * b);
    limb(p, RightUpperLeg, 10 - 5 * b);
    limb(p, RightLowerLeg, -35 + 5 * b);
    limb(p, LeftUpperArm, 20 - 10 * b, 50);
    limb(p, RightUpperArm, -10 + 10 * b, 50);
    limb(p, LeftLowerArm, 30);
    limb(p, RightLowerArm, 30);
    trunk(p, Spine, 8);
    return p;
}

Pose aim(double t) {
    Pose p;
    const double b = std::sin(tau * t);
    aiming_arms(p, 1.5 * b);
    limb(p, LeftUpperLeg, 8);
    limb(p, RightUpperLeg, -6);
    limb(p, LeftLowerLeg, -8);
    return p;
}

Pose shoot(double t) {
    Pose p = aim(0);
    const double kick = keyed(t, {{0, 0}, {0.12, 1}, {1, 0}});
    limb(p, RightUpperArm, 88 + 18 * kick);
    limb(p, RightLowerArm, 4 + 22 * kick);
    limb(p, LeftUpperArm, 62 + 12 * kick, 0, -30);
    trunk(p, Spine1, -5 * kick, 0, 8);
    trunk(p, Head, -4 * kick);
    return p;
}

// A jab: the punching arm drives forwards from the guard as the trunk turns
// its shoulder into the blow; `left` picks the arm.
Pose punch(double t, bool left) {
    Pose p;
    const double hit = keyed(t, {{0, 0}, {0.1, 0.3}, {0.25, 1}, {0.45, 1}, {0.8, 0}});
    const double sign = left ? -1.0 : 1.0;
    const Node upper = left ? LeftUpperArm : RightUpperArm, lower = left ? LeftLowerArm : RightLowerArm;
    const Node guardUpper = left ? RightUpperArm : LeftUpperArm, guardLower = left ? RightLowerArm : LeftLowerArm;
    limb(p, upper, 35 + 55 * hit, 10 - 10 * hit, 0);
    limb(p, lower, 110 - 105 * hit);
    limb(p, guardUpper, 35, 10);
    limb(p, guardLower, 115);
    trunk(p, Spine1, 6 * hit, 0, sign * 28 * hit);
    trunk(p, Head, 0, 0, -sign * 20 * hit);
    // the lead foot steps in
    limb(p, left ? LeftUpperLeg : RightUpperLeg, 10 + 12 * hit);
    limb(p, left ? RightUpperLeg : LeftUpperLeg, -8 - 6 * hit);
    limb(p, left ? LeftLowerLeg : RightLowerLeg, -10 * hit);
    return p;
}

// Crouches and reaches for the ground with the right hand; the hand is
// down from about frame 40 to 56 of 80.
Pose interact_ground(double t) {
    Pose p;
    const double down = keyed(t, {{0, 0}, {0.45, 1}, {0.7, 1}, {1, 0}});
    trunk(p, Spine, 45 * down);
    trunk(p, Spine1, 25 * down);
    trunk(p, Chest, 15 * down);
    trunk(p, Head, -30 * down);
    limb(p, LeftUpperLeg, 75 * down, 6 * down);
    limb(p, RightUpperLeg, 60 * down, 6 * down);
    limb(p, LeftLowerLeg, -110 * down);
    limb(p, RightLowerLeg, -105 * down);
    limb(p, LeftFoot, 35 * down);
    limb(p, RightFoot, 50 * down);
    // against the trunk's lean, so that the right hand hangs to the ground
    limb(p, RightUpperArm, 4 + 88 * down, 6);
    limb(p, RightLowerArm, 10);
    limb(p, LeftUpperArm, 4 + 60 * down, 8);
    limb(p, LeftLowerArm, 10 + 40 * down);
    p.shift.x = -0.25 * down;
    p.shift.z = -0.62 * down;
    return p;
}

// Zombies stoop with their head forward and their arms out before them.
void stoop(Pose& p, double sway) {
    trunk(p, Spine, 14, sway);
    trunk(p, Chest, 8);
    trunk(p, Neck, 12);
    trunk(p, Head, -8, -sway * 2);
}

Pose zombie_idle(double t) {
    Pose p;
    const double b = std::sin(tau * t);
    stoop(p, 3 * b);
    limb(p, LeftUpperArm, 22 + 3 * b, 8);
    limb(p, RightUpperArm, 16 - 3 * b, 8);
    limb(p, LeftLowerArm, 20);
    limb(p, RightLowerArm, 25);
    limb(p, LeftUpperLeg, 4);
    limb(p, RightUpperLeg, -4);
    p.shift.z = -0.02 * (1 - b);
    return p;
}

Pose zombie_walk(double t) {
    Pose p = walk(t, 18, 35, 0, 0, 0, 0.04);
    const double a = tau * t;
    stoop(p, 6 * std::cos(a));
    limb(p, LeftUpperArm, 82 + 6 * std::cos(a), 4);
    limb(p, RightUpperArm, 78 - 6 * std::cos(a), 4);
    limb(p, LeftLowerArm, 12);
    limb(p, RightLowerArm, 18);
    return p;
}

// Both arms rise over the head (highest half way) and club down; the blow
// lands at frame 50 of 80.
Pose zombie_attack(double t) {
    Pose p;
    const double raise = keyed(t, {{0, 0}, {0.5, 1}, {0.6, -0.55}, {0.7, -0.55}, {1, 0}});
    stoop(p, 0);
    trunk(p, Spine, 14 + 16 * std::min(0.0, raise) * -1 - 14 * std::max(0.0, raise));
    trunk(p, Chest, 8 - 8 * std::max(0.0, raise));
    const double arms = 80 + 85 * raise;
    limb(p, LeftUpperArm, arms, 12);
    limb(p, RightUpperArm, arms, 12);
    limb(p, LeftLowerArm, 20 + 25 * std::max(0.0, raise));
    limb(p, RightLowerArm, 20 + 25 * std::max(0.0, raise));
    limb(p, LeftUpperLeg, 12);
    limb(p, RightUpperLeg, -10);
    limb(p, LeftLowerLeg, -12);
    return p;
}

// The knees give, then the body topples backwards about the heels and
// lies on its back, arms thrown out.
Pose zombie_death(double t) {
    Pose p;
    const double buckle = keyed(t, {{0, 0}, {0.2, 1}, {0.55, 0.3}, {1, 0.1}});
    const double fall = keyed(t, {{0.1, 0}, {0.6, 1}, {0.7, 0.96}, {0.78, 1}});
    stoop(p, 0);
    trunk(p, Spine, 14 - 30 * fall);
    trunk(p, Head, -8 - 20 * fall);
    limb(p, LeftUpperLeg, 35 * buckle);
    limb(p, RightUpperLeg, 30 * buckle);
    limb(p, LeftLowerLeg, -60 * buckle);
    limb(p, RightLowerLeg, -55 * buckle);
    limb(p, LeftUpperArm, 20 + 60 * fall, 10 + 55 * fall);
    limb(p, RightUpperArm, 15 + 70 * fall, 10 + 45 * fall);
    limb(p, LeftLowerArm, 20);
    limb(p, RightLowerArm, 30);
    // about the heels: the root sits at the soles, so tipping it lays the
    // body along -X; lifted by the back's half depth so that it lies on the
    // ground, not in it
    trunk(p, Root, -90 * fall);
    p.shift.z = 0.17 * fall - 0.2 * buckle * (1 - fall);
    return p;
}

} // namespace

const std::vector<Clip>& clips() {
    static const std::vector<Clip> table{
        {"Character_Idle", 60, 60, true, idle},
        {"Character_Walk", 64, 60, true, [](double t) { return walk(t, 26, 45, 22, 12, 3, 0.05); }},
        {"Character_Run", 32, 60, true, [](double t) { return walk(t, 42, 80, 40, 80, 14, 0.1); }},
        {"Character_Jump", 30, 60, true, jump},
        {"Character_Aim", 30, 60, true, aim},
        {"Character_Shoot", 15, 60, false, shoot},
        {"Character_PunchLeft", 40, 60, false, [](double t) { return punch(t, true); }},
        {"Character_PunchRight", 40, 60, false, [](double t) { return punch(t, false); }},
        {"Character_Interact_ground", 80, 60, false, interact_ground},
        {"Zombie_Idle", 60, 60, true, zombie_idle},
        {"Zombie_Walk", 64, 60, true, zombie_walk},
        {"Zombie_Attack", 80, 60, false, zombie_attack},
        {"Zombie_Death", 90, 60, false, zombie_death},
    };
    return table;
}

} // namespace character
