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
// material slot per scene material, by name. Scale in node transforms is
// dropped, as dual quaternions cannot hold it.
std::shared_ptr<QIRNO_Model> scene_to_model(const aiScene& scene, const ConverterOptions& options);

} // namespace qirno_converter
