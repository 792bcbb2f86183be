#include "qirno/animation/animation_player.hpp"
#include "qirno/render/render_command.hpp"

// The player hands its model the transform array by reference: neither
// batch data nor a matrix, so the model takes the world matrix current now.

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::submit(const std::vector<std::shared_ptr<QIRNO_Material>>* materials) {
    if (Model) {
        const QIRNO_RenderValue transform(transformArray_);
        Model->submit(materials, &transform, nullptr);
    }
    return *this;
}

QIRNO_AnimationPlayer& QIRNO_AnimationPlayer::render(const std::vector<std::shared_ptr<QIRNO_Material>>* materials) {
    if (Model) {
        const QIRNO_RenderValue transform(transformArray_);
        Model->render(materials, &transform, nullptr, nullptr);
    }
    return *this;
}
