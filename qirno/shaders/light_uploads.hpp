#pragma once

#include "qirno/math/color.hpp"
#include "qirno/scene/punctual_lights.hpp"

#include "engine/gpu/texture.hpp"

#include <functional>

class QIRNO_DirectionalLight;

namespace qirno::detail {

// The scene's lights sent to the current program. The lit shaders send every
// enabled light; the lightmap shader only those that affect lightmaps, so
// what counts as "on" is the caller's to decide.

// A colour as the programs read it: red, green and blue over 255, alpha.
void upload_colour(int handle, const QIRNO_Color& colour);

// The image-based light's texture on the "qirno_IBL" stage (no mipmaps,
// filtered, clamped) and its texel size.
void upload_ibl(gm::Texture texture, double texel);

// The directional light, or with no light a black one pointing down.
void upload_directional(const QIRNO_DirectionalLight* light);

// The first `slots` lights of the list that are enabled and that `admit`
// takes, packed into the two punctual-light arrays.
void upload_punctual(const QIRNO_PunctualLightList& lights, int slots,
                     const std::function<bool(const QIRNO_PunctualLight&)>& admit);

} // namespace qirno::detail
