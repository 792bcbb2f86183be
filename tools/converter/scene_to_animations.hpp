#pragma once

#include "tools/converter/converter_options.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/model/model.hpp"

#include <memory>
#include <string>
#include <vector>

struct aiScene;

namespace qirno_converter {

struct NamedAnimation {
    std::string name;
    std::shared_ptr<QIRNO_Animation> animation;
};

// Each animation of the scene sampled at the sampling rate into parent-space
// frames for `model` (made from the same scene by scene_to_model): every
// node's transform relative to its parent, by node index, animated where the
// animation has a channel for the node and at rest elsewhere. Scale is
// dropped, as in the model.
std::vector<NamedAnimation> scene_to_animations(const aiScene& scene, const QIRNO_Model& model,
                                                const ConverterOptions& options);

} // namespace qirno_converter
