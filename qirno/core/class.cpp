#include "qirno/core/class.hpp"

#include "qirno/core/core_state.hpp"
#include "qirno/core/exception.hpp"

#include "engine/core/value.hpp"

#include <new>
#include <typeindex>
#include <typeinfo>

QIRNO_Class::QIRNO_Class(const QIRNO_Class& other, CopyAsValue)
    : class_(other.class_), extras_(other.extras_ ? std::make_unique<Extras_>(*other.extras_) : nullptr) {}

QIRNO_Class& QIRNO_Class::assign_as_value_(const QIRNO_Class& other) {
    class_ = other.class_;
    extras_ = other.extras_ ? std::make_unique<Extras_>(*other.extras_) : nullptr;
    return *this;
}

QIRNO_Class::Extras_& QIRNO_Class::extras_made_() {
    if (extras_ == nullptr)
        extras_ = std::make_unique<Extras_>();
    return *extras_;
}

const std::vector<const QIRNO_Interface*>& QIRNO_Class::interfaces() const {
    // an instance that took none shares one empty list, which nothing writes
    static const std::vector<const QIRNO_Interface*> none;
    return extras_ ? extras_->interfaces : none;
}

void QIRNO_Class::inherit_(const QIRNO_ClassRecord& record) {
    // a record naming the wrong parent would make the list skip or repeat a class
    if (record.Parent != class_)
        throw QIRNO_Exception(std::string("Class ") + record.Name + " does not name " + class_->Name +
                              " as its parent!");
    class_ = &record;
    // while this constructor runs, the object is of the class being
    // constructed: its type and its start are that class's own. No library
    // class reaches QIRNO_Class through a virtual base, so the distance is
    // the same in every object of the class.
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(this) - static_cast<const char*>(dynamic_cast<const void*>(this));
    qirno::detail::core_state().qirnoClassOffsets.try_emplace(std::type_index(typeid(*this)), offset);
}

std::vector<std::string> QIRNO_Class::inheritance() const {
    std::size_t depth = 0;
    for (const QIRNO_ClassRecord* r = class_; r != nullptr; r = r->Parent) ++depth;
    std::vector<std::string> names(depth);
    for (const QIRNO_ClassRecord* r = class_; r != nullptr; r = r->Parent) names[--depth] = r->Name;
    return names;
}

bool QIRNO_Class::is_instance(std::string_view className) const {
    for (const QIRNO_ClassRecord* r = class_; r != nullptr; r = r->Parent) {
        if (className == r->Name) {
            return true;
        }
    }
    return false;
}

QIRNO_Class& QIRNO_Class::implement(const QIRNO_Interface& iface) {
    if (implements(iface)) {
        throw QIRNO_Exception("Interface already implemented!");
    }
    extras_made_().interfaces.push_back(&iface);
    if (iface.Init != nullptr) {
        iface.Init(*this);
    }
    return *this;
}

bool QIRNO_Class::implements(const QIRNO_Interface& iface) const {
    for (const QIRNO_Interface* taken : interfaces()) {
        if (taken == &iface) {
            return true;
        }
    }
    return false;
}

void QIRNO_Class::destroy() {
    // index loop with the count taken once: actions may append to the list
    const std::size_t count = destroy_action_count();
    for (std::size_t i = 0; i < count; ++i) {
        // a copy, and the list read afresh: an action may append to it
        auto action = extras_->destroyActions[i];
        action(*this);
    }
}

void QIRNO_Class::add_destroy_action(std::function<void(QIRNO_Class&)> action) {
    extras_made_().destroyActions.push_back(std::move(action));
}

namespace {

// The library object the value holds, whatever class it was stored as; null
// for every other value.
const QIRNO_Class* class_object(const gm::Value& value) {
    if (!value.is_object())
        return nullptr;
    const gm::ObjectRef& ref = value.as_object_ref();
    if (ref.pointer == nullptr)
        return nullptr;
    if (ref.type == typeid(QIRNO_Class))
        return static_cast<const QIRNO_Class*>(ref.pointer.get());
    const auto& offsets = qirno::detail::core_state().qirnoClassOffsets;
    const auto found = offsets.find(ref.type);
    if (found == offsets.end())
        return nullptr;
    // the stored pointer is the start of an object of that class, and its
    // QIRNO_Class part lies where the class's first construction found it
    return std::launder(
        reinterpret_cast<const QIRNO_Class*>(static_cast<const char*>(ref.pointer.get()) + found->second));
}

} // namespace

bool qirno_is_class(const gm::Value& value) { return class_object(value) != nullptr; }

std::string qirno_class_get_name(const gm::Value& value) {
    if (const QIRNO_Class* object = class_object(value)) {
        return object->class_name();
    }
    throw QIRNO_Exception(std::string("Not a library object: a value of kind ") + value.type_name() + "!");
}

namespace {

// Drops a trailing template argument list: "f<int, g<x>>" gives "f".
std::string_view without_template_args(std::string_view name) {
    if (name.empty() || name.back() != '>')
        return name;
    int depth = 0;
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '>')
            ++depth;
        if (name[i] == '<' && --depth == 0)
            return name.substr(0, i);
    }
    return name;
}

} // namespace

std::string qirno_get_calling_function_name(qirno::detail::CallSite caller) {
    // compilers write either the bare name or a signature such as
    // "void ns::Class::method(int) const": keep what lies between the last
    // space or "::" before the parameter list and the list itself
    std::string_view name = caller.function_name();
    int depth = 0;
    std::size_t open = name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        if (name[i] == '>')
            --depth;
        if (name[i] == '(' && depth == 0) {
            open = i;
            break;
        }
    }
    std::string_view head = without_template_args(name.substr(0, open));
    depth = 0;
    for (std::size_t i = head.size(); i-- > 0;) {
        if (head[i] == '>')
            ++depth;
        if (head[i] == '<')
            --depth;
        if (depth == 0 && (head[i] == ' ' || head[i] == ':')) {
            head = head.substr(i + 1);
            break;
        }
    }
    return std::string(head);
}
