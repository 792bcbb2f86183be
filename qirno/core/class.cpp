#include "qirno/core/class.hpp"

#include "qirno/core/exception.hpp"

QIRNO_Class::QIRNO_Class() { inherit_(ClassName_); }

bool QIRNO_Class::is_instance(std::string_view className) const {
    for (const std::string& name : inheritance_) {
        if (name == className) {
            return true;
        }
    }
    return false;
}

QIRNO_Class& QIRNO_Class::implement(const QIRNO_Interface& iface) {
    if (implements(iface)) {
        throw QIRNO_Exception("Interface already implemented!");
    }
    interfaces_.push_back(&iface);
    if (iface.Init != nullptr) {
        iface.Init(*this);
    }
    return *this;
}

bool QIRNO_Class::implements(const QIRNO_Interface& iface) const {
    for (const QIRNO_Interface* taken : interfaces_) {
        if (taken == &iface) {
            return true;
        }
    }
    return false;
}

void QIRNO_Class::destroy() {
    // index loop with the count taken once: actions may append to the list
    const std::size_t count = destroyActions_.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto action = destroyActions_[i];
        action(*this);
    }
}

void QIRNO_Class::add_destroy_action(std::function<void(QIRNO_Class&)> action) {
    destroyActions_.push_back(std::move(action));
}
