/*
 * Throws the text upward in a random horizontal direction, then destroys it once it reaches the
 * terrain or has no ground height below it.
 */
#include "demo/actors/floating_text.hpp"

#include "demo/shared/run_objects.hpp"

namespace demo {

void OFloatingText::on_create() {
    OObject3D::on_create();
    text = "";
    zspeed = 1.0;
    direction = gm::random(360);
    speedCurrent = gm::random_range(0.5, 1.0);
}

void OFloatingText::on_step() {
    const std::optional<double> height = run_terrain()->get_height(x, y);
    if (!height || gm::real_le(z, *height))
        gm::instance_destroy();
}

} // namespace demo
