/*
 * Builds models, poses and animations in memory, and assembles .qianim records byte by byte so
 * that tests can compare them with what the real reader and writer do. Poses flow one way: a key
 * function gives parent-space records, the model's tree turns those into world space, and the bone
 * offsets turn world space into skinning records. Throughout, a transform is a run of 8 reals
 * placed at its node or bone index times 8, and bone b is also node b. The byte helpers append in
 * file order, so the order of calls is the layout.
 */
#include "animation_fixtures.hpp"

#include "qirno/math/dual_quaternion.hpp"
#include "qirno/model/node.hpp"

#include "engine/core/buffer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qirno_test {

namespace {

// A rotation quaternion holds the half angle, hence 360 and not 180 in the conversion to radians:
// 90 degrees gives sin and cos of pi / 4, or (0, 0, 0.707, 0.707) with the real part last.
QIRNO_Quaternion about_z(double degrees) {
    const double half = degrees * M_PI / 360.0;
    return QIRNO_Quaternion(0.0, 0.0, std::sin(half), std::cos(half));
}

// Takes a record number, not an offset in reals: record 3 starts at real 24. The array must
// already be long enough.
void write_record(std::vector<double>& array, std::size_t index, const QIRNO_DualQuaternion& dq) {
    dq.ToArray(array, static_cast<double>(index * 8));
}

// Nodes in index order, for walking the tree without the player.
void collect(const std::shared_ptr<QIRNO_Node>& node, std::vector<const QIRNO_Node*>& out) {
    // A node goes in before its children, which world_frame depends on to find each parent's
    // result ready.
    out.push_back(node.get());
    for (const auto& child : node->Children) collect(child, out);
}

} // namespace

// Bones come first in the node order, so `bones` must not exceed `nodes`; otherwise bone_frame
// would look for world records that do not exist.
std::shared_ptr<QIRNO_Model> chain_model(std::size_t nodes, std::size_t bones) {
    auto model = std::make_shared<QIRNO_Model>();
    std::shared_ptr<QIRNO_Node> parent;
    for (std::size_t i = 0; i < nodes; ++i) {
        auto node = std::make_shared<QIRNO_Node>(model);
        node->Name = "node" + std::to_string(i);
        node->Index = static_cast<double>(i);
        node->IsBone = i < bones;
        if (parent)
            parent->add_child(node);
        else
            model->RootNode = node;
        parent = node;
    }
    model->NodeCount = static_cast<std::int64_t>(nodes);
    model->BoneCount = static_cast<std::int64_t>(bones);
    model->offset_array().assign(bones * 8, 0.0);
    // The identity is all zeros but for the real part of the rotation, the fourth real of a
    // record: index 3 for bone 0, 11 for bone 1.
    for (std::size_t b = 0; b < bones; ++b) model->offset_array()[b * 8 + 3] = 1.0;
    model->IsLoaded = true;
    return model;
}

std::shared_ptr<QIRNO_Model> arm_model() {
    auto model = chain_model(4, 3);
    const char* names[] = {"shoulder", "elbow", "wrist", "hand"};
    std::vector<const QIRNO_Node*> nodes;
    collect(model->RootNode, nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) const_cast<QIRNO_Node*>(nodes[i])->Name = names[i];
    // At rest bone b stands at x = b, so an offset of -b brings its skinning record to the
    // identity: for the wrist, -2 + 2 = 0. The hand is node 3 and has no offset.
    for (std::size_t b = 0; b < 3; ++b) {
        QIRNO_DualQuaternion offset;
        offset.FromTranslationRotation(QIRNO_Vec3(-double(b), 0.0, 0.0), QIRNO_Quaternion());
        write_record(model->offset_array(), b, offset);
    }
    return model;
}

std::vector<SkinnedVertex> arm_skin() {
    std::vector<SkinnedVertex> skin;
    for (int k = 0; k <= 12; ++k) {
        const double x = k * 0.25;
        // Whole units of x pick the bone, so 1.75 belongs to bone 1. The tip at x = 3 would give
        // 3, which is the hand and not a bone, so it is held to the wrist.
        const std::size_t bone = std::min<std::size_t>(static_cast<std::size_t>(x), 2);
        skin.push_back({QIRNO_Vec3(x, k % 2 == 0 ? 0.1 : -0.1, 0.05), bone});
    }
    return skin;
}

NodeKey rest_key(std::size_t, std::size_t node) {
    return {QIRNO_Vec3(node == 0 ? 0.0 : 1.0, 0.0, 0.0), QIRNO_Quaternion()};
}

// The node index is added in degrees, so frame 1 turns node 2 by 22 degrees and node 3 by 23. No
// two nodes of a frame share a rotation, which exposes mixed-up indices, and frame 0 is already
// bent.
NodeKey bend_key(std::size_t frame, std::size_t node) {
    const QIRNO_Vec3 translation = node == 0 ? QIRNO_Vec3(0.0, 0.0, double(frame)) : QIRNO_Vec3(1.0, 0.0, 0.0);
    return {translation, about_z(double(frame + 1) * 10.0 + double(node))};
}

std::vector<double> parent_frame(const QIRNO_Model& model, const KeyFunction& key, std::size_t frame) {
    std::vector<double> records(static_cast<std::size_t>(model.NodeCount) * 8, 0.0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.NodeCount); ++i) {
        const NodeKey k = key(frame, i);
        QIRNO_DualQuaternion dq;
        dq.FromTranslationRotation(k.Translation, k.Rotation);
        write_record(records, i, dq);
    }
    return records;
}

// Each world record is the node's own transform followed by its parent's world transform. The
// parent's record is read from the array being filled, so parents must be finished first; a root
// has no parent and keeps its local record.
std::vector<double> world_frame(const QIRNO_Model& model, const std::vector<double>& parent) {
    std::vector<double> world(parent.size(), 0.0);
    std::vector<const QIRNO_Node*> nodes;
    collect(model.RootNode, nodes);
    for (const QIRNO_Node* node : nodes) {
        QIRNO_DualQuaternion local;
        local.FromArray(parent, node->Index * 8);
        if (const auto up = node->Parent.lock()) {
            QIRNO_DualQuaternion parentWorld;
            parentWorld.FromArray(world, up->Index * 8);
            // Multiplication does not commute: the transform applied first stands on the left,
            // here as in bone_frame.
            local = local.Mul(parentWorld);
        }
        local.ToArray(world, node->Index * 8);
    }
    return world;
}

std::vector<double> bone_frame(const QIRNO_Model& model, const std::vector<double>& world) {
    std::vector<double> bones(static_cast<std::size_t>(model.BoneCount) * 8, 0.0);
    for (std::size_t b = 0; b < static_cast<std::size_t>(model.BoneCount); ++b) {
        QIRNO_DualQuaternion offset, node;
        offset.FromArray(model.offset_array(), double(b * 8));
        node.FromArray(world, double(b * 8));
        write_record(bones, b, offset.Mul(node));
    }
    return bones;
}

// Sets one tic per frame, since the duration equals the frame count. The model counts must be set
// too, because the writer checks each frame's length against them.
std::shared_ptr<QIRNO_Animation> make_animation(const QIRNO_Model& model, int spaces, std::size_t frames, double tps,
                                                const KeyFunction& key) {
    auto animation = std::make_shared<QIRNO_Animation>();
    animation->set_spaces(spaces);
    animation->Duration = static_cast<double>(frames);
    animation->TicsPerSecond = tps;
    animation->set_model_counts(static_cast<double>(model.NodeCount), static_cast<double>(model.BoneCount));
    // The requested lists must exist before anything is pushed, and with zero frames they stay
    // present but empty.
    for (int space : {QIRNO_FRAMES_PARENT, QIRNO_FRAMES_WORLD, QIRNO_FRAMES_BONE}) {
        if (spaces & space)
            animation->frames(space).emplace();
    }
    for (std::size_t f = 0; f < frames; ++f) {
        // narrowed to single precision, as a file stores them, so that a
        // written and read animation holds the very same reals
        auto narrow = [](std::vector<double> v) {
            for (double& x : v) x = static_cast<float>(x);
            return std::make_shared<const QIRNO_AnimationFrame>(std::move(v));
        };
        // Both are computed whatever the flags, as each later space derives from the one before.
        // Narrowing happens per space at the end, so bone records come from unrounded world
        // records.
        const std::vector<double> parent = parent_frame(model, key, f);
        const std::vector<double> world = world_frame(model, parent);
        if (spaces & QIRNO_FRAMES_PARENT)
            animation->frames(QIRNO_FRAMES_PARENT)->push_back(narrow(parent));
        if (spaces & QIRNO_FRAMES_WORLD)
            animation->frames(QIRNO_FRAMES_WORLD)->push_back(narrow(world));
        if (spaces & QIRNO_FRAMES_BONE)
            animation->frames(QIRNO_FRAMES_BONE)->push_back(narrow(bone_frame(model, world)));
    }
    animation->IsLoaded = true;
    return animation;
}

// Takes a non-const animation because a save can raise its minor version.
std::vector<std::uint8_t> write_animation(QIRNO_Animation& animation) {
    gm::UniqueBuffer buffer(gm::buffer_create(64, gm::buffer_grow, 1));
    animation.to_buffer(buffer.get());
    const auto bytes = gm::buffer_get_bytes(buffer.get());
    // The growing buffer may be larger than what was written, so the write position marks the end
    // of the record.
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + gm::buffer_tell(buffer.get()));
}

// The buffer is exactly as long as the input, so a short record has no spare bytes to hide behind.
std::shared_ptr<QIRNO_Animation> read_animation(const std::vector<std::uint8_t>& bytes) {
    gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(bytes.size()), gm::buffer_fixed, 1));
    if (!bytes.empty())
        std::memcpy(gm::buffer_get_address(buffer.get()), bytes.data(), bytes.size());
    auto animation = std::make_shared<QIRNO_Animation>();
    animation->from_buffer(buffer.get());
    return animation;
}

// Lowest byte first whatever the host's own order: 2 becomes 02 00 00 00.
void append_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

void append_f32(std::vector<std::uint8_t>& bytes, float value) {
    std::uint32_t bits;
    // Copies the bit pattern, not the value: 0.125 is 3E000000 and is stored as 00 00 00 3E.
    std::memcpy(&bits, &value, sizeof bits);
    append_u32(bytes, bits);
}

void append_f64(std::vector<std::uint8_t>& bytes, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
}

void append_string(std::vector<std::uint8_t>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// A current header is 34 bytes, with the duration at byte 10 and frame data from byte 34.
std::vector<std::uint8_t> header_bytes(const std::string& magic, int major, int minor, int spaces, double duration,
                                       double tps, std::uint32_t nodes, std::uint32_t bones) {
    std::vector<std::uint8_t> bytes;
    append_string(bytes, magic);
    bytes.push_back(static_cast<std::uint8_t>(major));
    // The legacy magic has no minor byte, so `minor` is ignored and later fields sit one byte
    // earlier.
    if (magic != "qianim")
        bytes.push_back(static_cast<std::uint8_t>(minor));
    bytes.push_back(static_cast<std::uint8_t>(spaces));
    append_f64(bytes, duration);
    append_f64(bytes, tps);
    append_u32(bytes, nodes);
    append_u32(bytes, bones);
    return bytes;
}

// The handler keeps a pointer to this log, so the log must stay in place for as long as the player
// can raise events. Both lists grow together, so one index names the same event in each.
void EventLog::attach(QIRNO_AnimationPlayer& player) {
    player.on_event([this](const gm::Value& value, const gm::Value& event) {
        names.push_back(event.as_string());
        data.push_back(qirno_animation_from_event_data(value));
    });
}

double max_difference(const std::vector<double>& a, const std::vector<double>& b, std::size_t count) {
    double worst = 0.0;
    for (std::size_t i = 0; i < count && i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    // A run shorter than `count` gives infinity, which fails any finite tolerance instead of
    // passing on the part that could be compared.
    if (a.size() < count || b.size() < count)
        return INFINITY;
    return worst;
}

} // namespace qirno_test
