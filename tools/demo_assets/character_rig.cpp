#include "tools/demo_assets/character_rig.hpp"

#include "qirno/math/dual_quaternion.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec3.hpp"

#include <cmath>

namespace character {

Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

Vec rotate(const Quat& q, const Vec& v) {
    const Quat r = q * Quat{v.x, v.y, v.z, 0} * conjugate(q);
    return {r.x, r.y, r.z};
}

Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Quat axis_angle(const Vec& axis, double degrees) {
    const double half = degrees * M_PI / 360.0;
    const double s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

namespace {

// The rotation whose columns are the images of X, Y and Z (a proper
// rotation with one nonzero entry per column, as all rest frames here are).
Quat frame_of(const Vec& x, const Vec& y, const Vec& z) {
    const double m00 = x.x, m11 = y.y, m22 = z.z;
    const double trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
        q = {0.25 * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
        q = {(y.x + x.y) / s, 0.25 * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25 * s, (x.y - y.x) / s};
    }
    return q;
}

const Quat model_frame{};
// X right, Y up, Z back
const Quat trunk_frame = frame_of({0, -1, 0}, {0, 0, 1}, {-1, 0, 0});
// Y down the hanging hand, -X forwards (the thumb's side), Z outwards
const Quat gun_hand_frame = frame_of({-1, 0, 0}, {0, 0, -1}, {0, -1, 0});

// The rest skeleton, in node index order. The right hand's joint lies 0.1
// inside the wrist so that the gun's grip, 0.1 out along the hand's Z,
// lands on the middle of the palm.
const std::array<NodeInfo, NodeCount> table{{
    {"Root", NodeCount, {0, 0, 0}, model_frame},
    {"Pelvis", Root, {0, 0, 1.75}, trunk_frame},
    {"Spine", Pelvis, {0, 0, 1.95}, trunk_frame},
    {"Spine1", Spine, {0, 0, 2.2}, trunk_frame},
    {"Chest", Spine1, {0, 0, 2.45}, trunk_frame},
    {"Neck", Chest, {0, 0, 2.95}, trunk_frame},
    {"Head", Neck, {0, 0, 3.12}, trunk_frame},
    {"LeftShoulder", Chest, {0, 0.15, 2.82}, model_frame},
    {"LeftUpperArm", LeftShoulder, {0, 0.47, 2.8}, model_frame},
    {"LeftLowerArm", LeftUpperArm, {0, 0.47, 2.2}, model_frame},
    {"LeftHand", LeftLowerArm, {0, 0.47, 1.65}, model_frame},
    {"LeftHip", Pelvis, {0, 0.1, 1.7}, model_frame},
    {"LeftUpperLeg", LeftHip, {0, 0.2, 1.62}, model_frame},
    {"LeftLowerLeg", LeftUpperLeg, {0, 0.2, 0.92}, model_frame},
    {"LeftFoot", LeftLowerLeg, {0, 0.2, 0.16}, model_frame},
    {"RightShoulder", Chest, {0, -0.15, 2.82}, model_frame},
    {"RightUpperArm", RightShoulder, {0, -0.47, 2.8}, model_frame},
    {"RightLowerArm", RightUpperArm, {0, -0.47, 2.2}, model_frame},
    {"RightLowerArmTwist", RightLowerArm, {0, -0.47, 1.92}, model_frame},
    {"RightHand", RightLowerArmTwist, {0, -0.37, 1.65}, gun_hand_frame},
    {"RightHip", Pelvis, {0, -0.1, 1.7}, model_frame},
    {"RightUpperLeg", RightHip, {0, -0.2, 1.62}, model_frame},
    {"RightLowerLeg", RightUpperLeg, {0, -0.2, 0.92}, model_frame},
    {"RightFoot", RightLowerLeg, {0, -0.2, 0.16}, model_frame},
}};

void append_record(const Vec& translation, const Quat& rotation, std::vector<double>& out) {
    QIRNO_DualQuaternion dq;
    dq.FromTranslationRotation(QIRNO_Vec3(translation.x, translation.y, translation.z),
                               QIRNO_Quaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    dq.ToArray(out, static_cast<double>(out.size()));
}

Quat turn_rotation(const Turn& t) {
    return axis_angle({0, 0, 1}, t.z) * axis_angle({1, 0, 0}, t.x) * axis_angle({0, 1, 0}, t.y);
}

} // namespace

const std::array<NodeInfo, NodeCount>& nodes() { return table; }

void append_parent_records(const Pose& pose, std::vector<double>& out) {
    for (std::size_t i = 0; i < NodeCount; ++i) {
        const NodeInfo& node = table[i];
        const Quat turn = turn_rotation(pose.turn[i]);
        if (node.parent == NodeCount) {
            append_record(node.position + pose.shift, turn * node.frame, out);
            continue;
        }
        // the turn is given in the model's rest axes; carried into the
        // parent's frame, it sits between the parent and the rest offset
        const NodeInfo& parent = table[node.parent];
        const Quat inverse = conjugate(parent.frame);
        append_record(rotate(inverse, node.position - parent.position), inverse * turn * node.frame, out);
    }
}

std::vector<double> offset_records() {
    std::vector<double> out;
    for (const NodeInfo& node : table) {
        const Quat inverse = conjugate(node.frame);
        append_record(rotate(inverse, Vec{} - node.position), inverse, out);
    }
    return out;
}

} // namespace character
