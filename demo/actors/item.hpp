#pragma once

// Things lying in the level that the player can pick up; kept inside the
// terrain's area.

#include "demo/actors/object3d.hpp"

namespace demo {

class OPlayer;

class OItem : public OObject3D {
public:
    // Pick-up radius in the ground plane, world units.
    double pickupRange = 20.0;

    // The effect of being picked up by `character`; a plain item has none.
    // The caller destroys the item.
    virtual void OnPickUp(OPlayer& character);

    void on_create() override;
    void on_step() override;
};

} // namespace demo
