/*
 * Builds the callbacks that let a gizmo read and write a table entry as if it were an engine
 * instance. Each one logs its name and id first, then looks the id up in the table at call time,
 * so entries changed or added after attaching are seen.
 */
#include "gizmo_store.hpp"

namespace qirno_test {
namespace {

// The cast drops the fraction, so id 3.0 is logged as "3", not "3.000000".
std::string name_of(double id) { return std::to_string(static_cast<long long>(id)); }

} // namespace

// The callbacks hold this store's address, so it must stay in place and outlive any call the gizmo
// makes through them.
void InstanceStore::attach(QIRNO_Gizmo& gizmo) {
    auto log = [this](const char* what, double id) {
        // Read on every call, so logging can be switched on after attaching.
        if (logging)
            calls.push_back(std::string(what) + " " + name_of(id));
    };
    // An unknown id gives false here, while the other callbacks throw std::out_of_range from at().
    gizmo.InstanceExists = [this, log](double id) {
        log("exists", id);
        const auto it = instances.find(id);
        return it != instances.end() && it->second.exists;
    };
    gizmo.GetInstanceGlobalMatrix = [this, log](double id) {
        log("global", id);
        return instances.at(id).global;
    };
    // The first member pointer picks the vector and the second its component: "py" with position
    // and Y reads instances.at(id).position.Y. The returned lambda copies both, and log, because
    // these parameters are gone when it runs.
    auto getter = [this, log](const char* what, QIRNO_Vec3 StoredInstance::*member, double QIRNO_Vec3::*c) {
        return [this, log, what, member, c](double id) {
            log(what, id);
            return (instances.at(id).*member).*c;
        };
    };
    auto setter = [this, log](const char* what, QIRNO_Vec3 StoredInstance::*member, double QIRNO_Vec3::*c) {
        return [this, log, what, member, c](double id, double value) {
            log(what, id);
            (instances.at(id).*member).*c = value;
        };
    };
    gizmo.GetInstancePositionX = getter("px", &StoredInstance::position, &QIRNO_Vec3::X);
    gizmo.GetInstancePositionY = getter("py", &StoredInstance::position, &QIRNO_Vec3::Y);
    gizmo.GetInstancePositionZ = getter("pz", &StoredInstance::position, &QIRNO_Vec3::Z);
    gizmo.SetInstancePositionX = setter("set px", &StoredInstance::position, &QIRNO_Vec3::X);
    gizmo.SetInstancePositionY = setter("set py", &StoredInstance::position, &QIRNO_Vec3::Y);
    gizmo.SetInstancePositionZ = setter("set pz", &StoredInstance::position, &QIRNO_Vec3::Z);
    gizmo.GetInstanceRotationX = getter("rx", &StoredInstance::rotation, &QIRNO_Vec3::X);
    gizmo.GetInstanceRotationY = getter("ry", &StoredInstance::rotation, &QIRNO_Vec3::Y);
    gizmo.GetInstanceRotationZ = getter("rz", &StoredInstance::rotation, &QIRNO_Vec3::Z);
    gizmo.SetInstanceRotationX = setter("set rx", &StoredInstance::rotation, &QIRNO_Vec3::X);
    gizmo.SetInstanceRotationY = setter("set ry", &StoredInstance::rotation, &QIRNO_Vec3::Y);
    gizmo.SetInstanceRotationZ = setter("set rz", &StoredInstance::rotation, &QIRNO_Vec3::Z);
    gizmo.GetInstanceScaleX = getter("sx", &StoredInstance::scale, &QIRNO_Vec3::X);
    gizmo.GetInstanceScaleY = getter("sy", &StoredInstance::scale, &QIRNO_Vec3::Y);
    gizmo.GetInstanceScaleZ = getter("sz", &StoredInstance::scale, &QIRNO_Vec3::Z);
    gizmo.SetInstanceScaleX = setter("set sx", &StoredInstance::scale, &QIRNO_Vec3::X);
    gizmo.SetInstanceScaleY = setter("set sy", &StoredInstance::scale, &QIRNO_Vec3::Y);
    gizmo.SetInstanceScaleZ = setter("set sz", &StoredInstance::scale, &QIRNO_Vec3::Z);
}

} // namespace qirno_test
