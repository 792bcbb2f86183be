#pragma once

#include "tools/converter/converter_options.hpp"

#include "qirno/model/model.hpp"

#include <map>
#include <memory>
#include <string>

struct aiScene;

namespace qirno_converter {

// A model of the scene: one mesh per scene mesh (each of one material), laid
// out unindexed in the vertex format that what the mesh has and the options
// leave give; the scene's node tree with every node's model-space transform,
// the bones first (indices 0 to BoneCount - 1) with their offsets; one
// material slot per scene material, by name. Node transforms are rigid, so
// the scale, mirroring and shear a node accumulates is baked into the
// vertices of its meshes (a mesh drawn at nodes of different scales is
// copied for each) and, for skinned meshes, into the mesh and its bone
// offsets, so that every vertex lands where the scene puts it. What cannot
// be baked exactly is a warning naming the bone and mesh.
std::shared_ptr<QIRNO_Model> scene_to_model(const aiScene& scene, const ConverterOptions& options);

} // namespace qirno_converter
