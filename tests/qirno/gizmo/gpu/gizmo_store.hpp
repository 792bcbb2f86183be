#pragma once

// Instances that live in a table rather than in the engine's rooms: a gizmo
// pointed at the table through its callbacks, as a game points it at its
// own objects, with a log of the calls made.

#include "qirno/gizmo/gizmo.hpp"

#include <map>
#include <string>
#include <vector>

namespace qirno_test {

struct StoredInstance {
    QIRNO_Vec3 position;
    QIRNO_Vec3 rotation;
    QIRNO_Vec3 scale{1.0, 1.0, 1.0};
    QIRNO_Matrix global;
    bool exists = true;
};

struct InstanceStore {
    std::map<double, StoredInstance> instances;
    // "exists 3", "rx 3", "set px 3", ... in call order
    std::vector<std::string> calls;
    bool logging = false;

    StoredInstance& operator[](double id) { return instances[id]; }
    // Replaces every callback of the gizmo with one on this table.
    void attach(QIRNO_Gizmo& gizmo);
};

} // namespace qirno_test
