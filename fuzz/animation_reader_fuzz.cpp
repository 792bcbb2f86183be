// Feeds arbitrary bytes to the animation reader. A record it refuses must be
// refused with a QIRNO_Exception and leave an animation that was loaded
// before exactly as it was (what it writes, its versions, its events, and
// the buffer's position); a record it accepts must be accepted over a loaded
// animation too, and mean the same after a write and a read: the second
// write gives the bytes of the first, the frames and events compare equal,
// and the animation plays and blends on a model of its node count without
// fault.

#include "qirno/animation/animation_fixtures.hpp"
#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/node.hpp"

#include "engine/core/buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reads the bytes into `animation`; false when the reader refuses them, in
// which case the buffer's position must not have moved.
bool read_into(QIRNO_Animation& animation, const std::uint8_t* data, std::size_t size) {
    gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(size), gm::buffer_fixed, 1));
    if (size > 0)
        std::memcpy(gm::buffer_get_address(buffer.get()), data, size);
    try {
        animation.from_buffer(buffer.get());
    } catch (const QIRNO_Exception&) {
        if (gm::buffer_tell(buffer.get()) != 0)
            std::abort();
        return false;
    }
    return true;
}

std::shared_ptr<QIRNO_Animation> read(const std::uint8_t* data, std::size_t size) {
    auto animation = std::make_shared<QIRNO_Animation>();
    return read_into(*animation, data, size) ? animation : nullptr;
}

std::vector<std::uint8_t> write(QIRNO_Animation& animation) {
    gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
    animation.to_buffer(buffer.get());
    const auto bytes = gm::buffer_get_bytes(buffer.get());
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + gm::buffer_tell(buffer.get()));
}

bool same_frames(const QIRNO_Animation& a, const QIRNO_Animation& b) {
    for (int space : {QIRNO_FRAMES_PARENT, QIRNO_FRAMES_WORLD, QIRNO_FRAMES_BONE}) {
        const auto& x = a.frames(space);
        const auto& y = b.frames(space);
        if (x.has_value() != y.has_value())
            return false;
        if (!x)
            continue;
        if (x->size() != y->size())
            return false;
        for (std::size_t f = 0; f < x->size(); ++f) {
            // compared bitwise, so that NaN frames count as kept
            const auto& p = *(*x)[f];
            const auto& q = *(*y)[f];
            if (p.size() != q.size() || (!p.empty() && std::memcmp(p.data(), q.data(), p.size() * sizeof(double)) != 0))
                return false;
        }
    }
    return true;
}

// An animation loaded from a 3.2 record, with an event added in code: a
// refused read that changed a version, a frame or an event would show.
std::shared_ptr<QIRNO_Animation> loaded_before() {
    static const std::vector<std::uint8_t> record = [] {
        const auto model = qirno_test::arm_model();
        auto made = qirno_test::make_animation(*model, QIRNO_FRAMES_PARENT | QIRNO_FRAMES_BONE, 2, 30);
        made->VersionMinor = 2;
        return write(*made);
    }();
    auto animation = read(record.data(), record.size());
    if (animation == nullptr)
        std::abort();
    animation->add_event(1, "Kept");
    return animation;
}

bool same_state(QIRNO_Animation& a, QIRNO_Animation& b) {
    if (a.VersionMajor != b.VersionMajor || a.VersionMinor != b.VersionMinor || a.IsLoaded != b.IsLoaded ||
        a.events().size() != b.events().size())
        return false;
    for (std::size_t i = 0; i < a.events().size(); ++i)
        if (a.events()[i].Frame != b.events()[i].Frame || a.events()[i].Name != b.events()[i].Name ||
            a.events()[i].FromFile != b.events()[i].FromFile)
            return false;
    return same_frames(a, b) && write(a) == write(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // over an animation loaded before: a refusal changes nothing of it
    const auto before = loaded_before();
    const auto reference = loaded_before();
    const bool acceptedOver = read_into(*before, data, size);
    if (!acceptedOver && !same_state(*before, *reference))
        std::abort();

    const auto animation = read(data, size);
    if ((animation != nullptr) != acceptedOver)
        std::abort();
    if (animation == nullptr)
        return 0;
    const auto first = write(*animation);
    const auto again = read(first.data(), first.size());
    if (again == nullptr || write(*again) != first)
        std::abort();
    if (!same_frames(*animation, *again) || again->events().size() != animation->events().size() ||
        again->Duration != animation->Duration || again->spaces() != animation->spaces())
        std::abort();

    // play and blend it where the counts stay small enough for a quick run
    if (animation->model_node_count() <= 256 && animation->model_bone_count() <= 256) {
        auto model = qirno_test::chain_model(static_cast<std::size_t>(animation->model_node_count()),
                                             static_cast<std::size_t>(animation->model_bone_count()));
        auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
        player->set_node_rotation_post(0, std::make_shared<QIRNO_Quaternion>());
        player->play(animation, true);
        for (int i = 0; i < 4; ++i) player->update(40000);
        player->play(again);
        player->update(40000);
        animation->create_transition(0, *again, 0);
    }
    return 0;
}
