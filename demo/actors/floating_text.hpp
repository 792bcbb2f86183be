#pragma once

// A damage number that jumps out of a hit zombie, arcs away and goes when
// it meets the ground. The HUD draws its text at its place.

#include <string>

#include "demo/actors/object3d.hpp"

namespace demo {

class OFloatingText : public OObject3D {
public:
    std::string text;

    void on_create() override;
    void on_step() override;
};

} // namespace demo
