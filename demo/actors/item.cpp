/*
 * Holds the item's x and y inside the terrain's scaled rectangle every step, while its height is
 * left to the base class's End Step.
 */
#include "demo/actors/item.hpp"

#include "demo/shared/run_objects.hpp"

namespace demo {

void OItem::OnPickUp(OPlayer& character) { (void)character; }

void OItem::on_create() {
    OObject3D::on_create();
    pickupRange = 20.0;
}

void OItem::on_step() {
    const QIRNO_Terrain& ground = *run_terrain();
    x = gm::clamp(x, ground.Position.X, ground.Position.X + ground.Size.X * ground.Scale.X);
    y = gm::clamp(y, ground.Position.Y, ground.Position.Y + ground.Size.Y * ground.Scale.Y);
}

} // namespace demo
