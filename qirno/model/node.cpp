#include "qirno/model/node.hpp"

QIRNO_Node::QIRNO_Node(std::weak_ptr<QIRNO_Model> model) : Model(std::move(model)) { inherit_(ClassRecord_); }

QIRNO_Node& QIRNO_Node::copy(QIRNO_Node& dest) {
    dest.Model = Model;
    dest.Name = Name;
    dest.Index = Index;
    dest.Parent = Parent;
    dest.IsBone = IsBone;
    dest.Visible = Visible;
    dest.Transform = Transform;
    dest.Meshes = Meshes;
    dest.IsRenderable = IsRenderable;
    for (auto it = dest.Children.rbegin(); it != dest.Children.rend(); ++it) (*it)->destroy();
    dest.Children.clear();
    for (const auto& child : Children) dest.add_child(child->clone());
    return *this;
}

std::shared_ptr<QIRNO_Node> QIRNO_Node::clone() {
    auto node = std::make_shared<QIRNO_Node>(Model);
    copy(*node);
    return node;
}

QIRNO_Node& QIRNO_Node::add_child(const std::shared_ptr<QIRNO_Node>& node) {
    Children.push_back(node);
    node->Parent = weak_from_this();
    return *this;
}

QIRNO_Node& QIRNO_Node::set_renderable() {
    IsRenderable = true;
    for (auto node = Parent.lock(); node != nullptr; node = node->Parent.lock()) node->IsRenderable = true;
    return *this;
}
