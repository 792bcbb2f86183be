#pragma once

// The gizmo's built-in assets: programs 8 (the visible handles) and 19 (the
// handles in their selection colours), listed in data/QIRNO/gizmo.json, and
// sprite 12, the handles' palette, read from the file the build generates:
// frame 0 the visible colours, frame 1 the selection colours.

#include "engine/gpu/shader.hpp"

#include <string>

namespace qirno::detail {

// The programs of QIRNO/gizmo.json by the index it gives each.
inline constexpr gm::Shader program_gizmo{8};
inline constexpr gm::Shader program_gizmo_select{19};

// The palette's asset index.
inline constexpr int sprite_gizmo = 12; // SprQIRNO_Gizmo

// The palette's file, relative to the data folder.
inline constexpr const char* gizmo_palette_file = "QIRNO/Sprites/GizmoPalette.png";
// The handle models' files as the game names them, relative to where it
// runs; the data folder stands for "Data/".
inline constexpr const char* gizmo_model_move = "Data/QIRNO/Models/GizmoMove.qirno";
inline constexpr const char* gizmo_model_rotate = "Data/QIRNO/Models/GizmoRotate.qirno";
inline constexpr const char* gizmo_model_scale = "Data/QIRNO/Models/GizmoScale.qirno";

void gizmo_register_assets();

} // namespace qirno::detail
