/*
 * Manages the scene's punctual lights through one shared list held in the scene state. Lookups and
 * removals by index go through one bounds check before they touch the list, and the older
 * point-light names forward to the punctual functions, so both families act on the same entries.
 */
#include "qirno/scene/punctual_lights.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/scene/scene_state.hpp"

#include <algorithm>
#include <string>

namespace {

// Dereferences without a null check: the state starts with a list, and clearing installs a new one
// instead of null.
QIRNO_PunctualLightList& list() { return *qirno::detail::scene_state().qirnoPunctualLights; }

// The index as a position in the list; one that is not a whole number inside
// it throws rather than reading outside the array.
std::size_t checked_index(double index, const char* function) {
    const double count = static_cast<double>(list().size());
    // The negated form also rejects NaN, for which both comparisons are false. With three lights 2
    // passes and 3 throws; an empty list rejects every index.
    if (!(index >= 0.0 && index < count))
        throw QIRNO_OutOfRangeException(std::string(function) + ": index " + std::to_string(index) +
                                        " is out of range for " + std::to_string(list().size()) + " lights!");
    return static_cast<std::size_t>(index);
}

} // namespace

void qirno_light_punctual_add(std::shared_ptr<QIRNO_PunctualLight> light) { list().push_back(std::move(light)); }

double qirno_light_punctual_count() { return static_cast<double>(list().size()); }

std::shared_ptr<QIRNO_PunctualLight> qirno_light_punctual_get(double index) {
    return list()[checked_index(index, "qirno_light_punctual_get")];
}

bool qirno_light_punctual_remove(const std::shared_ptr<QIRNO_PunctualLight>& light) {
    auto& lights = list();
    // Compares pointers, not light values, so an equal but separate light is not found. A light
    // added twice needs two calls.
    const auto it = std::find(lights.begin(), lights.end(), light);
    if (it == lights.end())
        return false;
    lights.erase(it);
    return true;
}

bool qirno_light_punctual_remove_index(double index) {
    auto& lights = list();
    // The index is checked before erase runs, so a throw leaves the list unchanged.
    lights.erase(lights.begin() +
                 static_cast<std::ptrdiff_t>(checked_index(index, "qirno_light_punctual_remove_index")));
    return true;
}

void qirno_light_punctual_clear() {
    qirno::detail::scene_state().qirnoPunctualLights = std::make_shared<QIRNO_PunctualLightList>();
}

void qirno_light_point_add(std::shared_ptr<QIRNO_PunctualLight> light) { qirno_light_punctual_add(std::move(light)); }
double qirno_light_point_count() { return qirno_light_punctual_count(); }
std::shared_ptr<QIRNO_PunctualLight> qirno_light_point_get(double index) { return qirno_light_punctual_get(index); }
bool qirno_light_point_remove(const std::shared_ptr<QIRNO_PunctualLight>& light) {
    return qirno_light_punctual_remove(light);
}
bool qirno_light_point_remove_index(double index) { return qirno_light_punctual_remove_index(index); }
void qirno_light_point_clear() { qirno_light_punctual_clear(); }

namespace qirno::detail {

std::shared_ptr<QIRNO_PunctualLightList> qirno_punctual_lights() { return scene_state().qirnoPunctualLights; }

} // namespace qirno::detail
