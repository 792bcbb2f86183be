#pragma once

// The scene's punctual lights as the shaders see them: one program-wide list
// in the order the lights were added. Adding checks nothing (the same light
// may be in it twice, and is then packed twice); the shaders pack the first
// enabled lights in list order up to their limit.

#include "qirno/scene/light.hpp"

#include <memory>
#include <vector>

using QIRNO_PunctualLightList = std::vector<std::shared_ptr<QIRNO_PunctualLight>>;

void qirno_light_punctual_add(std::shared_ptr<QIRNO_PunctualLight> light);
double qirno_light_punctual_count();
// An index outside 0 to count - 1 throws QIRNO_OutOfRangeException.
std::shared_ptr<QIRNO_PunctualLight> qirno_light_punctual_get(double index);
// Removes the first entry that is this very light; false when there is none.
bool qirno_light_punctual_remove(const std::shared_ptr<QIRNO_PunctualLight>& light);
// Always true; an index outside the list throws QIRNO_OutOfRangeException.
bool qirno_light_punctual_remove_index(double index);
// Starts a new empty list: a list taken earlier keeps its lights.
void qirno_light_punctual_clear();

// The older names: the same list, the same results.
void qirno_light_point_add(std::shared_ptr<QIRNO_PunctualLight> light);
double qirno_light_point_count();
std::shared_ptr<QIRNO_PunctualLight> qirno_light_point_get(double index);
bool qirno_light_point_remove(const std::shared_ptr<QIRNO_PunctualLight>& light);
bool qirno_light_point_remove_index(double index);
void qirno_light_point_clear();

namespace qirno::detail {

// The list itself, shared with whoever took it; clear swaps in a new one.
std::shared_ptr<QIRNO_PunctualLightList> qirno_punctual_lights();

} // namespace qirno::detail
