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
// animation has a channel for the node and at rest elsewhere. The frames
// hold rigid transforms, so each is worked out from the node's whole
// transform at that time with the scale the model baked into the node
// taken out: every node lands where the scene puts it, and so does every
// vertex while the scale the model baked stays what the animation has. A
// node whose scale changes as it moves (a non-uniform scale under an
// animated rotation, or scaling keys away from the rest scale) is a warning
// naming it; so is an animation of mesh shapes, which the file cannot hold
// (an animation of nothing else is left out).
std::vector<NamedAnimation> scene_to_animations(const aiScene& scene, const QIRNO_Model& model,
                                                const ConverterOptions& options);

} // namespace qirno_converter
