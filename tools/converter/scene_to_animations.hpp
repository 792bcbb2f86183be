#pragma once

#include "tools/converter/converter_options.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/model/model.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct aiAnimation;
struct aiScene;

namespace qirno_converter {

struct NamedAnimation {
    std::string name;
    std::shared_ptr<QIRNO_Animation> animation;
};

// The animations of a scene, each sampled only when asked for, so that a
// conversion holds one animation's frames at a time however many the file
// has.
//
// Each is sampled at the sampling rate into parent-space frames for `model`
// (made from the same scene by scene_to_model): every node's transform
// relative to its parent, by node index, animated where the animation has a
// channel for the node and at rest elsewhere. The frames hold rigid
// transforms, so each is worked out from the node's whole transform at that
// time with the scale the model baked into the node taken out: every node
// lands where the scene puts it, and so does every vertex while the scale
// the model baked stays what the animation has. A node whose scale changes
// as it moves (a non-uniform scale under an animated rotation, or scaling
// keys away from the rest scale) is a warning naming it, as it is sampled;
// so is an animation of mesh shapes, which the file cannot hold (an
// animation of nothing else is left out), as the scene is read.
class SceneAnimations {
public:
    // Reads every animation's length and checks it against the frame
    // limits (conversion_limits.hpp), so that a refusal comes before any
    // frame is made. Borrows the scene and the model, which must outlive it.
    SceneAnimations(const aiScene& scene, const QIRNO_Model& model, const ConverterOptions& options);
    ~SceneAnimations();
    SceneAnimations(const SceneAnimations&) = delete;
    SceneAnimations& operator=(const SceneAnimations&) = delete;

    // The animations kept, in the scene's order.
    std::size_t size() const { return planned_.size(); }
    const std::string& name(std::size_t index) const { return planned_[index].name; }
    // The bytes the file of animation `index` takes at most.
    std::size_t file_bytes(std::size_t index) const;
    // Samples animation `index` (below size()).
    NamedAnimation sample(std::size_t index) const;

private:
    struct Planned {
        const aiAnimation* source;
        std::string name;
        double ticksPerSecond;
        std::size_t frameCount;
    };
    struct Nodes;

    const QIRNO_Model& model_;
    double rate_;
    double optimizeAnimations_;
    std::unique_ptr<const Nodes> nodes_;
    std::vector<Planned> planned_;
};

} // namespace qirno_converter
