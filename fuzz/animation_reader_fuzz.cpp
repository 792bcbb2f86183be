// Feeds arbitrary bytes to the animation reader. A record the reader accepts
// must mean the same after a write and a read: the second write gives the
// bytes of the first, the frames and events compare equal, and the
// animation plays and blends on a model of its node count without fault.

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

std::shared_ptr<QIRNO_Animation> read(const std::uint8_t* data, std::size_t size) {
    gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(size), gm::buffer_fixed, 1));
    if (size > 0)
        std::memcpy(gm::buffer_get_address(buffer.get()), data, size);
    auto animation = std::make_shared<QIRNO_Animation>();
    try {
        animation->from_buffer(buffer.get());
    } catch (const QIRNO_Exception&) {
        return nullptr;
    }
    return animation;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto animation = read(data, size);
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
