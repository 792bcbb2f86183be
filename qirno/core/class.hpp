#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An interface a library object takes in with implement(). `Init` runs on the
// object after the interface is recorded, so implements() is already true
// while it runs.
struct QIRNO_Interface {
    const char* Name;
    void (*Init)(class QIRNO_Class& self);
};

// Base of every library class except the value types. Each class names itself
// in a static `ClassName_`, and each constructor appends that name to the
// inheritance list after its parent's constructor ran, so the list reads from
// "QIRNO_Class" to the most derived class.
class QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Class";

    QIRNO_Class();
    QIRNO_Class(const QIRNO_Class&) = default;
    QIRNO_Class& operator=(const QIRNO_Class&) = default;
    virtual ~QIRNO_Class() = default;

    // The most derived class's name.
    const std::string& class_name() const { return inheritance_.back(); }
    // The names of the classes the instance is made of, base first.
    const std::vector<std::string>& inheritance() const { return inheritance_; }
    const std::vector<const QIRNO_Interface*>& interfaces() const { return interfaces_; }

    // True when the class name is in the inheritance list (exact match).
    bool is_instance(std::string_view className) const;
    // True when `other`'s class name is in this instance's inheritance list.
    bool is_instance(const QIRNO_Class& other) const { return is_instance(other.class_name()); }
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
    std::size_t destroy_action_count() const { return destroyActions_.size(); }

protected:
    // Called by every subclass constructor with its own ClassName_.
    void inherit_(const char* className) { inheritance_.emplace_back(className); }

private:
    std::vector<std::string> inheritance_;
    std::vector<const QIRNO_Interface*> interfaces_;
    std::vector<std::function<void(QIRNO_Class&)>> destroyActions_;
};

// The class name of an instance, or of a class given as a type.
inline const std::string& qirno_class_get_name(const QIRNO_Class& instance) { return instance.class_name(); }
template <class T>
std::string qirno_class_get_name() {
    return T::ClassName_;
}
