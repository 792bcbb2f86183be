#pragma once

#include "qirno/core/class.hpp"
#include "qirno/math/dual_quaternion.hpp"

#include "engine/core/buffer.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class QIRNO_Material;
class QIRNO_Model;
class QIRNO_RenderValue;

// One node of a model's tree: a name, the node's index within the model (by
// which transform arrays address it, 8 reals per index), a rigid transform,
// the indices of the model meshes drawn at it, and its children, which it owns.
class QIRNO_Node : public QIRNO_Class, public std::enable_shared_from_this<QIRNO_Node> {
public:
    static constexpr const char* ClassName_ = "QIRNO_Node";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    explicit QIRNO_Node(std::weak_ptr<QIRNO_Model> model = {});
    // Releases the subtree without recursion, however deep it is.
    ~QIRNO_Node() override;

    // The model whose Meshes the mesh indices refer to; not owned.
    std::weak_ptr<QIRNO_Model> Model;
    std::string Name;
    double Index = 0;
    // Empty at the root; not owned.
    std::weak_ptr<QIRNO_Node> Parent;
    bool IsBone = false;
    // A node that is not visible is skipped with its subtree when drawn.
    bool Visible = true;
    // In model space, not combined with the parents' transforms.
    QIRNO_DualQuaternion Transform;
    // Indices into Model's Meshes, in drawing order.
    std::vector<std::int64_t> Meshes;
    // True when this node or a descendant has meshes.
    bool IsRenderable = false;
    std::vector<std::shared_ptr<QIRNO_Node>> Children;

    // Writes this node's data and a clone of its subtree into `dest`; the
    // destination's previous children are destroyed first. A subtree holding
    // an empty child is refused with a QIRNO_Exception before `dest` changes.
    // Returns this node.
    QIRNO_Node& copy(QIRNO_Node& dest);
    // QIRNO_Exception naming the first node of the subtree with an empty
    // child (one placed in Children without add_child).
    void check_children() const;
    // A new node heading a copy of this node's subtree, with this node's Parent.
    std::shared_ptr<QIRNO_Node> clone();
    // Appends `node` and makes this node its parent. Returns this node. Throws
    // a QIRNO_Exception when this node is not owned by a std::shared_ptr (it
    // could not be the child's Parent), `node` is null, or `node` is this node
    // or one of its ancestors.
    QIRNO_Node& add_child(const std::shared_ptr<QIRNO_Node>& node);
    // Marks this node and every ancestor renderable. Returns this node.
    QIRNO_Node& set_renderable();

    // Walks the subtree depth first (a node's meshes before its children,
    // siblings from the last), skipping a node that is not renderable or not
    // visible together with everything below it, and hands each mesh its
    // material (`materials` by the mesh's MaterialIndex; a slot out of range
    // or empty skips the mesh) and world matrix: the given one for skinned
    // meshes, the node's transform (from `transform` when given) times it
    // for the others. Both leave the walk stack and, for submit, the
    // engine's world matrix as they found them, also when a callee throws.
    // Draws now, through the engine's world matrix. Returns this node.
    QIRNO_Node& submit(const std::vector<std::shared_ptr<QIRNO_Material>>& materials,
                       const QIRNO_RenderValue* transform = nullptr, const QIRNO_RenderValue* batchData = nullptr);
    // Records into the materials' queues with `matrix` (16 elements, else a
    // QIRNO_Exception before anything is recorded) as the model's world
    // matrix; the engine's matrices are left alone. Returns this node.
    QIRNO_Node& render(const std::vector<std::shared_ptr<QIRNO_Material>>& materials,
                       const QIRNO_RenderValue* transform, const QIRNO_RenderValue* batchData,
                       const std::vector<double>& matrix);

    // Reads a node record and its descendants at the buffer's position and
    // leaves the position past them. Mesh indices are not checked here: the
    // model reader checks them against its meshes.
    QIRNO_Node& from_buffer(gm::Buffer buffer);
    // Writes the node record and its descendants at the buffer's position.
    QIRNO_Node& to_buffer(gm::Buffer buffer);
};
