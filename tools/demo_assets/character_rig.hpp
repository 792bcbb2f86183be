#pragma once

// The demo character's skeleton: its nodes with their indices, names,
// parents and rest frames, and the joint rotations an animation keys.
//
// Model space: Z up, the character faces +X, its left is +Y, the soles rest
// on Z = 0 and the top of the head is 3.6 units up. Rest frames are chosen
// for what the game attaches and bends: the trunk nodes (pelvis to head)
// have X to the character's right, Y up and Z backwards, so that a turn
// about X in the pelvis or spine frame bends the upper body forwards or
// back and the head's -Z looks ahead; the right hand (the gun socket) has Y
// along the hanging hand and -X towards the thumb, so that a gun laid along
// -Y with its top at -X sits in the palm pointing the way the hand points;
// every other node is aligned with model space.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace character {

// A unit rotation (X, Y, Z, W) with the Hamilton product: a * b turns by b
// first, then by a.
struct Quat {
    double x = 0, y = 0, z = 0, w = 1;
};
struct Vec {
    double x = 0, y = 0, z = 0;
};

Quat operator*(const Quat& a, const Quat& b);
Quat conjugate(const Quat& q);
Vec rotate(const Quat& q, const Vec& v);
Vec operator+(const Vec& a, const Vec& b);
Vec operator-(const Vec& a, const Vec& b);
// The right-handed turn by `degrees` about a unit axis.
Quat axis_angle(const Vec& axis, double degrees);

// Node indices. The game bends 2 and 4 (spine and chest) and 16 (the gun
// arm's shoulder) while aiming, hangs the gun on 19 and the flashlight on
// the node named "Head".
enum Node : std::size_t {
    Root,
    Pelvis,
    Spine,
    Spine1,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    LeftHip,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightLowerArmTwist,
    RightHand,
    RightHip,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    NodeCount
};

struct NodeInfo {
    const char* name;
    // NodeCount for the root
    std::size_t parent;
    // joint position and frame at rest, in model space
    Vec position;
    Quat frame;
};
const std::array<NodeInfo, NodeCount>& nodes();

// One joint's turn away from rest, in degrees about the model's axes as
// they are at rest (right-handed): applied at the joint to its subtree,
// after the parent's turn. `y` tips an upward bone forwards and a hanging
// one backwards, `x` tips towards -Y (up) or +Y (down), `z` turns left.
struct Turn {
    double x = 0, y = 0, z = 0;
};
// A pose: every joint's turn and the root's shift from the origin.
struct Pose {
    std::array<Turn, NodeCount> turn{};
    Vec shift;
};

// The pose as parent-space records, 8 reals per node index (a dual
// quaternion: real X, Y, Z, W, then dual X, Y, Z, W), appended to `out`.
void append_parent_records(const Pose& pose, std::vector<double>& out);
// The bone offsets (inverse rest frames), 8 reals per node index.
std::vector<double> offset_records();

} // namespace character
