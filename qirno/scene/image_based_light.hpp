#pragma once

#include "qirno/scene/light.hpp"

#include "engine/gpu/texture.hpp"

#include <memory>

// Light from a prefiltered image of the surroundings. At most one is in
// effect: the one published with qirno_ibl_set. It never casts shadows.
class QIRNO_ImageBasedLight : public QIRNO_Light {
public:
    static constexpr const char* ClassName_ = "QIRNO_ImageBasedLight";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Light::ClassRecord_};

    // Texel is read from the texture once, here.
    explicit QIRNO_ImageBasedLight(gm::Texture texture = gm::Texture());

    // Borrowed: the sprite or surface it came from owns it.
    gm::Texture Texture;
    // One texel's height in texture coordinates. Not kept in step with
    // Texture: a caller who swaps the texture sets this too.
    double Texel = 0.0;
};

// The published image-based light; null when none is.
std::shared_ptr<QIRNO_ImageBasedLight> qirno_ibl_get();
// Publishes the light, replacing the previous one; null clears it.
void qirno_ibl_set(std::shared_ptr<QIRNO_ImageBasedLight> light);
