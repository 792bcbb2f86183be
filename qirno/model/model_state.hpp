#pragma once

// The model folder's global state, in one place.

#include "qirno/model/material_default.hpp"

#include "engine/gpu/vertex_buffer.hpp"
#include "engine/gpu/vertex_format.hpp"

#include <memory>
#include <unordered_map>
#include <optional>

class QIRNO_VertexFormat;

namespace qirno::detail {

struct ModelState {
    // The engine vertex formats by flag hash, one per combination of flags
    // seen since start-up, shared by every QIRNO_VertexFormat with that hash.
    std::unordered_map<int, gm::VertexFormat> vertexFormatRaw;

    // The shared formats behind qirno_vformat_default(),
    // qirno_vformat_default_animated(), qirno_vformat_default_batched() and
    // qirno_vformat_debug(); each made on its function's first call.
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatDefault;
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatDefaultAnimated;
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatDefaultBatched;
    std::shared_ptr<QIRNO_VertexFormat> qirnoVFormatDebug;

    // The debug line vertex buffer: made empty at start-up, never frozen,
    // deleted at shutdown. Every debug draw begins it with
    // qirno_vformat_debug()->Raw, writes its lines (two vertices each), ends
    // it and submits it at once as a line list without a texture, so its
    // contents are valid only until the next debug draw.
    gm::VertexBuffer qirnoVBufferDebug;

    // Registered by the materials folder (see material_default.hpp).
    MaterialDefaultHook qirnoMaterialDefault;
};

// The model folder's state, the folder's member of the one library state;
// its first use makes it, registering nothing (see qirno/startup.hpp).
ModelState& model_state();
// The folder's member of the one library state (qirno/library_state.hpp),
// empty until the folder starts; for its start-up and shutdown only.
std::optional<ModelState>& model_state_slot();

} // namespace qirno::detail
