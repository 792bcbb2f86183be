/*
 * Builds a punctual light by moving in the objects its Kept arguments hold, uncopied.
 */
#include "qirno/scene/light.hpp"

QIRNO_PunctualLight::QIRNO_PunctualLight(qirno::Kept<QIRNO_Color> color, qirno::Kept<QIRNO_Vec3> position, double range)
    : Color(std::move(color.object)), Range(range) {
    inherit_(ClassRecord_);
    Position = std::move(position.object);
}
