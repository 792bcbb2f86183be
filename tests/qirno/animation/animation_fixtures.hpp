#pragma once

// Models, poses and animations built in code for the animation tests.

#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/math/quaternion.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/model/model.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qirno_test {

// A key of one node relative to its parent: a translation and a rotation.
struct NodeKey {
    QIRNO_Vec3 Translation;
    QIRNO_Quaternion Rotation;
};
using KeyFunction = std::function<NodeKey(std::size_t frame, std::size_t node)>;

// A loaded arm of three bones along +X, one unit apart, and a hand node that
// is not a bone (for attachments):
//   0 "shoulder" (bone) -> 1 "elbow" (bone) -> 2 "wrist" (bone) -> 3 "hand"
// Each bone's offset undoes its rest position (i, 0, 0).
std::shared_ptr<QIRNO_Model> arm_model();
// The arm's skin: rest positions along the arm, each bound wholly to the
// bone whose segment holds it (the skinned mesh the arm's tests pose).
struct SkinnedVertex {
    QIRNO_Vec3 Position;
    std::size_t Bone;
};
std::vector<SkinnedVertex> arm_skin();

// A loaded chain of `nodes` nodes, each the only child of the one before,
// the first `bones` of them bones with identity offsets.
std::shared_ptr<QIRNO_Model> chain_model(std::size_t nodes, std::size_t bones);

// The rest pose of the arm (and of any chain): one unit along +X per node,
// no rotation.
NodeKey rest_key(std::size_t frame, std::size_t node);
// A pose that bends every node about Z by (frame + 1) x 10 degrees and
// translates it one unit along +X (the root by (0, 0, frame)).
NodeKey bend_key(std::size_t frame, std::size_t node);

// A frame of parent-space records for every node of the model from `key`.
std::vector<double> parent_frame(const QIRNO_Model& model, const KeyFunction& key, std::size_t frame);
// The world-space records of a parent-space frame, walked with
// QIRNO_DualQuaternion on the model's tree (the reference the player must meet).
std::vector<double> world_frame(const QIRNO_Model& model, const std::vector<double>& parent);
// The skinning records (world x offset) of the bones of a world frame.
std::vector<double> bone_frame(const QIRNO_Model& model, const std::vector<double>& world);

// A loaded animation of `frames` frames at `tps` frames per second made for
// `model`, holding the frames of every space in `spaces`, all from `key`.
std::shared_ptr<QIRNO_Animation> make_animation(const QIRNO_Model& model, int spaces, std::size_t frames, double tps,
                                                const KeyFunction& key = bend_key);

// Writes the animation with its own writer and returns the bytes.
std::vector<std::uint8_t> write_animation(QIRNO_Animation& animation);
// Reads the bytes into a new animation (throws what the reader throws).
std::shared_ptr<QIRNO_Animation> read_animation(const std::vector<std::uint8_t>& bytes);

// The bytes of an animation header, for records built by hand.
std::vector<std::uint8_t> header_bytes(const std::string& magic, int major, int minor, int spaces, double duration,
                                       double tps, std::uint32_t nodes, std::uint32_t bones);
void append_f64(std::vector<std::uint8_t>& bytes, double value);
void append_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value);
void append_f32(std::vector<std::uint8_t>& bytes, float value);
void append_string(std::vector<std::uint8_t>& bytes, const std::string& text);

// Records everything a player raises: "event:animation-pointer" strings are
// too noisy, so each entry is the event name alone, in order.
struct EventLog {
    std::vector<std::string> names;
    std::vector<std::shared_ptr<QIRNO_Animation>> data;
    void attach(QIRNO_AnimationPlayer& player);
};

// The largest difference between two runs of reals over the first `count`.
double max_difference(const std::vector<double>& a, const std::vector<double>& b, std::size_t count);

} // namespace qirno_test
