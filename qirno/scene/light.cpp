#include "qirno/scene/light.hpp"

QIRNO_PunctualLight::QIRNO_PunctualLight(const QIRNO_Color& color, const QIRNO_Vec3& position, double range)
    : Color(color), Range(range) {
    inherit_(ClassRecord_);
    Position = position;
}
