/*
 * Keeps a model's meshes, node tree and material slots consistent while the model is copied,
 * searched, frozen or destroyed. Copying clones meshes and nodes, then points their weak links at
 * the destination, which works only if a shared pointer owns it; formats and materials stay
 * shared. Node lookups by name or index run through one pre-order search, and material lookups by
 * name through one slot search bounded by the declared count. Both tree walks use explicit stacks
 * instead of recursion.
 */
#include "qirno/model/model.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/math.hpp"

QIRNO_Model::QIRNO_Model() {
    inherit_(ClassRecord_);
    implement(QIRNO_IRenderable::Interface);
}

std::shared_ptr<QIRNO_Model> QIRNO_Model::from_path(const std::string& file, const std::optional<std::string>& sha1) {
    auto model = std::make_shared<QIRNO_Model>();
    model->from_file(file, sha1);
    return model;
}

QIRNO_Model& QIRNO_Model::copy(QIRNO_Model& dest) {
    // refused before anything of dest changes
    for (std::size_t i = 0; i < Meshes.size(); ++i)
        if (Meshes[i] == nullptr)
            throw QIRNO_Exception("Mesh " + std::to_string(i) + " is empty!");
    if (RootNode)
        RootNode->check_children();
    const std::weak_ptr<QIRNO_Model> target = std::static_pointer_cast<QIRNO_Model>(dest.weak_from_this().lock());
    dest.IsLoaded = IsLoaded;
    dest.Path = Path;
    dest.VersionMajor = VersionMajor;
    dest.VersionMinor = VersionMinor;
    dest.VertexFormat = VertexFormat;

    // Destroying the meshes, last to first, frees their vertex buffers even where another holder
    // still keeps a mesh alive.
    for (auto it = dest.Meshes.rbegin(); it != dest.Meshes.rend(); ++it) (*it)->destroy();
    dest.Meshes.clear();
    dest.Meshes.reserve(Meshes.size());
    for (const auto& mesh : Meshes) {
        auto copy = mesh->clone();
        // The clone also took over the source mesh's link to its model; left so, it would look to
        // the wrong model for its fallback format and record layout.
        copy->Model = target;
        dest.Meshes.push_back(std::move(copy));
    }
    dest.NodeCount = NodeCount;

    if (dest.RootNode)
        dest.RootNode->destroy();
    if (RootNode) {
        dest.RootNode = RootNode->clone();
        // Called on dest, so that the link given to the cloned nodes is the destination's and not
        // this model's.
        dest.pass_self_to_nodes_();
    } else {
        dest.RootNode = nullptr;
    }
    dest.BoneCount = BoneCount;
    dest.offsetArray_ = offsetArray_;
    dest.MaterialCount = MaterialCount;
    dest.MaterialNames = MaterialNames;
    dest.Materials = Materials;
    // the cloned vertex buffers are new and unfrozen, so the copy is too
    dest.Frozen = false;
    return *this;
}

std::shared_ptr<QIRNO_Model> QIRNO_Model::clone() {
    auto model = std::make_shared<QIRNO_Model>();
    copy(*model);
    return model;
}

void QIRNO_Model::pass_self_to_nodes_(const std::shared_ptr<QIRNO_Node>& node) {
    const auto& start = node ? node : RootNode;
    if (start == nullptr)
        return;
    const std::weak_ptr<QIRNO_Model> self = std::static_pointer_cast<QIRNO_Model>(weak_from_this().lock());
    // explicit stack: a parent before its children, siblings last to first
    std::vector<QIRNO_Node*> pending{start.get()};
    while (!pending.empty()) {
        QIRNO_Node* current = pending.back();
        pending.pop_back();
        current->Model = self;
        for (const auto& child : current->Children) pending.push_back(child.get());
    }
}

QIRNO_Model& QIRNO_Model::freeze() {
    // The flag covers the model as a whole: a mesh added after the first call is not frozen by a
    // second one.
    if (!Frozen) {
        for (auto& mesh : Meshes) mesh->freeze();
        Frozen = true;
    }
    return *this;
}

namespace {

// For a root with two children, the first of which has a child, the visits go root, first child,
// grandchild, second child, and the first match ends the search. The stack holds pointers to the
// shared pointers inside the tree, so `matches` must not change the tree.
template <class Matches>
std::shared_ptr<QIRNO_Node> find_pre_order(const std::shared_ptr<QIRNO_Node>& start, const Matches& matches) {
    if (start == nullptr)
        return nullptr;
    // explicit stack, children pushed last first, so the order is pre-order
    std::vector<const std::shared_ptr<QIRNO_Node>*> pending{&start};
    while (!pending.empty()) {
        const auto& node = *pending.back();
        pending.pop_back();
        if (matches(*node))
            return node;
        // an empty child, placed without add_child, holds nothing to find
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            if (*it != nullptr)
                pending.push_back(&*it);
    }
    return nullptr;
}

} // namespace

std::shared_ptr<QIRNO_Node> QIRNO_Model::find_node(const std::string& name,
                                                   const std::shared_ptr<QIRNO_Node>& start) const {
    return find_pre_order(start ? start : RootNode, [&](const QIRNO_Node& node) { return node.Name == name; });
}

std::shared_ptr<QIRNO_Node> QIRNO_Model::find_node(double index, const std::shared_ptr<QIRNO_Node>& start) const {
    // Index is a real, so equality is left to the engine's comparison instead of ==.
    return find_pre_order(start ? start : RootNode,
                          [&](const QIRNO_Node& node) { return gm::real_eq(node.Index, index); });
}

std::optional<double> QIRNO_Model::find_node_id(const std::string& name) const {
    const auto node = find_node(name);
    return node ? std::optional<double>(node->Index) : std::nullopt;
}

std::optional<double> QIRNO_Model::find_node_id(double index) const {
    const auto node = find_node(index);
    return node ? std::optional<double>(node->Index) : std::nullopt;
}

namespace {

// A slot counts only when it lies below MaterialCount and has a name; a negative count is taken as
// 0. With a count of 2 and three names, the third name is not found. Where names repeat, the
// lowest slot wins.
std::size_t material_slot(const QIRNO_Model& model, const std::string& name) {
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int64_t>(model.MaterialCount, 0)),
                                             model.MaterialNames.size());
    for (std::size_t i = 0; i < count; ++i)
        if (model.MaterialNames[i] == name)
            return i;
    throw QIRNO_Exception("No such material found!");
}

} // namespace

std::shared_ptr<QIRNO_Material> QIRNO_Model::get_material(const std::string& name) const {
    const std::size_t slot = material_slot(*this, name);
    // Materials is sized separately from the names, so a named slot may have no entry; that reads
    // as null, just like a slot holding no material.
    return slot < Materials.size() ? Materials[slot] : nullptr;
}

QIRNO_Model& QIRNO_Model::set_material(const std::string& name, std::shared_ptr<QIRNO_Material> material) {
    const std::size_t slot = material_slot(*this, name);
    // Grows only as far as needed: with one material held and slot 3 named, the list becomes four
    // long and slots 1 and 2 are null.
    if (slot >= Materials.size())
        Materials.resize(slot + 1);
    Materials[slot] = std::move(material);
    return *this;
}

std::shared_ptr<QIRNO_VertexFormat> QIRNO_Model::get_vertex_format(bool bones, bool ids) const {
    std::shared_ptr<QIRNO_VertexFormat> source = VertexFormat;
    if (source == nullptr && !Meshes.empty())
        source = Meshes.front()->VertexFormat;
    if (source == nullptr)
        throw QIRNO_Exception("Model has no vertex format!");
    // the record form, the only one that keeps the second texture coordinates
    auto record = source->to_record();
    // Bones can only be switched off here, as asking for them does not add them to a format that
    // lacks them; Ids follows the argument whatever the source has.
    record.Bones = bones && source->Bones;
    record.Ids = ids;
    return std::make_shared<QIRNO_VertexFormat>(record);
}

void QIRNO_Model::destroy() {
    QIRNO_Resource::destroy();
    for (auto& mesh : Meshes) mesh->destroy();
    Meshes.clear();
}
