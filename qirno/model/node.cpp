#include "qirno/model/node.hpp"

#include "qirno/core/exception.hpp"

#include <utility>
#include <vector>

QIRNO_Node::QIRNO_Node(std::weak_ptr<QIRNO_Model> model) : Model(std::move(model)) { inherit_(ClassRecord_); }

QIRNO_Node::~QIRNO_Node() {
    // a deep chain released child by child would recurse once per level: take
    // over the children of every node this one alone keeps alive instead
    std::vector<std::shared_ptr<QIRNO_Node>> pending = std::move(Children);
    while (!pending.empty()) {
        std::shared_ptr<QIRNO_Node> node = std::move(pending.back());
        pending.pop_back();
        if (node != nullptr && node.use_count() == 1)
            for (auto& child : node->Children) pending.push_back(std::move(child));
    }
}

namespace {

// Everything of a node but its children.
void copy_fields(const QIRNO_Node& source, QIRNO_Node& dest) {
    dest.Model = source.Model;
    dest.Name = source.Name;
    dest.Index = source.Index;
    dest.Parent = source.Parent;
    dest.IsBone = source.IsBone;
    dest.Visible = source.Visible;
    dest.Transform = source.Transform;
    dest.Meshes = source.Meshes;
    dest.IsRenderable = source.IsRenderable;
}

} // namespace

void QIRNO_Node::check_children() const {
    std::vector<const QIRNO_Node*> pending{this};
    while (!pending.empty()) {
        const QIRNO_Node* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->Children) {
            if (child == nullptr)
                throw QIRNO_Exception("Node \"" + node->Name + "\" has an empty child!");
            pending.push_back(child.get());
        }
    }
}

QIRNO_Node& QIRNO_Node::copy(QIRNO_Node& dest) {
    // refused before anything changes: the clones could not name dest their Parent
    if (!Children.empty() && dest.weak_from_this().expired())
        throw QIRNO_Exception("A QIRNO_Node must be made with std::make_shared before it takes children!");
    check_children();
    copy_fields(*this, dest);
    for (auto it = dest.Children.rbegin(); it != dest.Children.rend(); ++it) (*it)->destroy();
    dest.Children.clear();
    // each source node with the copy that takes its children; an explicit
    // stack, so a deep tree cannot exhaust the call stack
    std::vector<std::pair<const QIRNO_Node*, QIRNO_Node*>> pending{{this, &dest}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        for (const auto& child : source->Children) {
            auto clone = std::make_shared<QIRNO_Node>(child->Model);
            copy_fields(*child, *clone);
            target->add_child(clone);
            pending.emplace_back(child.get(), clone.get());
        }
    }
    return *this;
}

std::shared_ptr<QIRNO_Node> QIRNO_Node::clone() {
    auto node = std::make_shared<QIRNO_Node>(Model);
    copy(*node);
    return node;
}

QIRNO_Node& QIRNO_Node::add_child(const std::shared_ptr<QIRNO_Node>& node) {
    // the child's Parent is a weak reference, which only a node owned by a
    // shared pointer can give; without it set_renderable stops short of the root
    if (weak_from_this().expired())
        throw QIRNO_Exception("A QIRNO_Node must be made with std::make_shared before it takes children!");
    if (node == nullptr)
        throw QIRNO_Exception("A node cannot take an empty child!");
    // a node under itself would make the tree a cycle that no walk leaves;
    // only a node with children can be an ancestor, so trees built from the
    // top down pay nothing for the check
    if (node.get() == this || !node->Children.empty())
        for (const QIRNO_Node* up = this; up != nullptr; up = up->Parent.lock().get())
            if (up == node.get())
                throw QIRNO_Exception("Node \"" + node->Name +
                                      "\" cannot become a child of itself or of a descendant!");
    Children.push_back(node);
    node->Parent = weak_from_this();
    return *this;
}

QIRNO_Node& QIRNO_Node::set_renderable() {
    IsRenderable = true;
    for (auto node = Parent.lock(); node != nullptr; node = node->Parent.lock()) node->IsRenderable = true;
    return *this;
}
