#pragma once

// The demo character's model: one skinned mesh of boxes over the skeleton
// of character_rig.hpp, in the animated vertex format, at material index 0.

#include "qirno/model/model.hpp"

#include <memory>

namespace character {

// Texture cells: the skin pictures are 4 x 4 cells, numbered by rows from
// the top left, and every body part takes one cell (all faces of its box
// show the whole cell, the head's and chest's fronts have cells of their
// own). Each skin frame (player and zombie alike) covers the whole texture.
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
constexpr int cell_columns = 4;

// The character model, loaded, not frozen; its vertex buffer is made
// without a graphics context.
std::shared_ptr<QIRNO_Model> make_character_model();

} // namespace character
