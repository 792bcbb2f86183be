#pragma once

// The pistol a zombie drops: a few rounds for the player, bobbing and
// turning where it lies.

#include "demo/actors/item.hpp"

namespace demo {

class OGun : public OItem {
public:
    // Rounds it gives, a whole number from 3 to 6.
    double ammo = 0.0;

    void OnPickUp(OPlayer& character) override;

    void on_create() override;
    void on_draw() override;
};

} // namespace demo
