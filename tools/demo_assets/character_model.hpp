#pragma once

// The demo character's model: one skinned mesh of boxes over the skeleton
// of character_rig.hpp, in the animated vertex format, at material index 0.

#include "qirno/model/model.hpp"

#include <memory>

namespace character {

// What a box's faces show of the skins (skin_layout.hpp): each body part
// names its look, which the model maps into the skins' bands (the head's
// and the chest's fronts name their own).
enum Cell : int {
    CellHead,
    CellFace,
    CellTorso,
    CellChestFront,
    CellPelvis,
    CellUpperArm,
    CellLowerArm,
    CellHand,
    CellUpperLeg,
    CellLowerLeg,
    CellFoot,
    CellNeck,
    CellCount
};

// The character model, loaded, not frozen; its vertex buffer is made
// without a graphics context.
std::shared_ptr<QIRNO_Model> make_character_model();

} // namespace character
