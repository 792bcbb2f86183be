#pragma once

// The day and night skies: an equirectangular picture for the sky sphere and
// the image-based light's prefiltered bands, both from one radiance field so
// that the light matches what is seen.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_assets {

// The sun's elevation in degrees: +60 is the day sky, -15 the night sky
// (the sun under the horizon, a moon and stars up).
struct SkyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The sky as seen, sRGB, width x width / 2, equirectangular about Z with
// u = atan2(y, x) / 2 pi + 0.5 and v = acos(z) / pi.
SkyImage sky_picture(int elevation, int width);
// The image-based light: 8 bands stacked top to bottom, each band x band / 2
// texels of the same mapping, prefiltered for roughness 0, 1/7, ..., 1, in
// RGBM with range 6 (linear light). The last band is the diffuse light.
SkyImage sky_ibl(int elevation, int band);

// Writes QIRNO/Skies/Sky+60.png, Sky-15.png, IBL+60.png and IBL-15.png.
void sky_images_write(const std::string& dataDir);

} // namespace demo_assets
