#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <version>
#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

// An interface a library object takes in with implement(). `Init` runs on the
// object after the interface is recorded, so implements() is already true
// while it runs.
struct QIRNO_Interface {
    const char* Name;
    void (*Init)(class QIRNO_Class& self);
};

namespace gm {
class Value;
}

// One per library class, constant and made by the compiler: the class's name
// and its parent's record (null for QIRNO_Class). Following Parent from an
// instance's record walks its inheritance list from the most derived class
// back to "QIRNO_Class", so the list costs nothing per instance.
struct QIRNO_ClassRecord {
    const char* Name;
    const QIRNO_ClassRecord* Parent;
};

// Base of every library class except the value types. Each class names itself
// in a static `ClassName_` and keeps a static `ClassRecord_` pointing at its
// parent's; each constructor calls inherit_(ClassRecord_) after its parent's
// constructor ran, so the instance ends up naming its most derived class and
// the list reads from "QIRNO_Class" to it.
//
// A library object has identity (listeners, destroy actions, engine resources
// it owns), so it is not copyable: copy() and clone() duplicate one where the
// class offers them. Exceptions are the one value-like branch: they are thrown
// by value, so QIRNO_Exception copies through the protected constructor below.
class QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Class";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, nullptr};

    QIRNO_Class() = default;
    QIRNO_Class(const QIRNO_Class&) = delete;
    QIRNO_Class& operator=(const QIRNO_Class&) = delete;
    virtual ~QIRNO_Class() = default;

    // The most derived class's name.
    std::string class_name() const { return class_->Name; }
    // The most derived class's record; its chain is the inheritance list.
    const QIRNO_ClassRecord& class_record() const { return *class_; }
    // The names of the classes the instance is made of, base first.
    std::vector<std::string> inheritance() const;
    const std::vector<const QIRNO_Interface*>& interfaces() const;

    // True when the class name is in the inheritance list (exact match).
    bool is_instance(std::string_view className) const;
    // True when `other`'s class name is in this instance's inheritance list.
    bool is_instance(const QIRNO_Class& other) const { return is_instance(std::string_view(other.class_->Name)); }
    template <class T>
    bool is_instance() const {
        return is_instance(std::string_view(T::ClassName_));
    }

    // Records the interface, then runs its Init on this instance. Throws
    // QIRNO_Exception("Interface already implemented!") when it is taken twice.
    QIRNO_Class& implement(const QIRNO_Interface& iface);
    bool implements(const QIRNO_Interface& iface) const;

    // Runs the destroy actions in the order they were added. An action added
    // while destroy runs is not run; the first action that throws ends it.
    virtual void destroy();

    // Appends an action for destroy(); it runs with this instance.
    void add_destroy_action(std::function<void(QIRNO_Class&)> action);
    std::size_t destroy_action_count() const { return extras_ ? extras_->destroyActions.size() : 0; }

protected:
    // Called by every subclass constructor with its own ClassRecord_, whose
    // Parent must be the record the parent's constructor left; any other
    // record (one naming the wrong parent, or the parent's own, inherited
    // because the subclass declared none) throws a QIRNO_Exception naming both.
    void inherit_(const QIRNO_ClassRecord& record);

    // For value-like subclasses only (exceptions): copies the class, the
    // interfaces and the destroy actions, as a thrown copy must read as the
    // original.
    struct CopyAsValue {};
    QIRNO_Class(const QIRNO_Class& other, CopyAsValue);
    QIRNO_Class& assign_as_value_(const QIRNO_Class& other);

private:
    // What few instances take: kept behind one pointer, made on first use,
    // so that the many small objects that take neither (colliders, say)
    // carry a pointer rather than two vectors ahead of their own members.
    struct Extras_ {
        std::vector<const QIRNO_Interface*> interfaces;
        std::vector<std::function<void(QIRNO_Class&)>> destroyActions;
    };
    Extras_& extras_made_();

    const QIRNO_ClassRecord* class_ = &ClassRecord_;
    std::unique_ptr<Extras_> extras_;
};

// The class name of an instance, or of a class given as a type.
inline std::string qirno_class_get_name(const QIRNO_Class& instance) { return instance.class_name(); }
template <class T>
std::string qirno_class_get_name() {
    return T::ClassName_;
}

// Library objects travel in engine values stored as QIRNO_Class or as their
// own class (gm::Value::object<QIRNO_Model>(pointer)); both are recognised.
// True when the value holds a library object; false for every other value.
bool qirno_is_class(const gm::Value& value);
// The class name of the library object the value holds; any other value
// throws a QIRNO_Exception naming its kind.
std::string qirno_class_get_name(const gm::Value& value);

namespace qirno::detail {
#if defined(__cpp_lib_source_location)
using CallSite = std::source_location;
#else
// Clang 14 with GCC 12's library has no std::source_location; the builtin it
// rests on names the calling function just as well.
struct CallSite {
    static constexpr CallSite current(const char* function = __builtin_FUNCTION()) { return CallSite{function}; }
    constexpr const char* function_name() const { return function_; }
    const char* function_;
};
#endif
} // namespace qirno::detail

// The bare name of the function that calls this one: "foo" for a call in
// `void ns::foo(int)`, the class name for a call in a constructor. Taken from
// the call site, as C++ has no call stack to read.
std::string qirno_get_calling_function_name(qirno::detail::CallSite caller = qirno::detail::CallSite::current());
