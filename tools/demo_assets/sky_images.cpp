/*
 * Computes the sky's colour by direction and bakes it into two PNG images per sun elevation.
 * SkyField gives linear radiance, and radiance_map samples it on a longitude-latitude grid.
 * sky_picture adds the stars and encodes the grid as sRGB; sky_ibl averages a star-free grid over
 * ever wider lobes and packs the result as RGBM. from_uv, lookup and add_stars must keep to the
 * same mapping, or light, stars and picture drift apart.
 */
#include "tools/demo_assets/sky_images.hpp"

#include "tools/demo_assets/prop_output.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace demo_assets {

namespace {

using Rgb = std::array<double, 3>;
using Dir = std::array<double, 3>;
constexpr double pi = std::numbers::pi;
constexpr double rgbm_range = 6.0;

double dot(const Dir& a, const Dir& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Dir from_angles(double azimuth, double elevation) {
    return {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth), std::sin(elevation)};
}

// Inverse of the mapping in lookup: v runs from the zenith down and u = 0.5 faces +X. For example
// u = 0.75, v = 0.5 gives phi = theta = pi / 2, which is +Y.
Dir from_uv(double u, double v) {
    const double phi = (u - 0.5) * 2.0 * pi, theta = v * pi;
    return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Linear radiance of the sky in a direction, for one sun elevation: a
// gradient from the horizon to the zenith, a darker ground, the sun's (or
// the moon's) disc with a glow, and at night stars from a fixed seed.
class SkyField {
public:
    // An elevation of 0 counts as night. At night the elevation has no further effect on the
    // radiance, since the moon's place is fixed.
    explicit SkyField(int elevation) : day_(elevation > 0) {
        sun_ = from_angles(0.6, elevation * pi / 180.0);
        // the moon stands opposite the sun's azimuth, well up
        moon_ = from_angles(0.6 + pi, 40.0 * pi / 180.0);
        if (!day_) {
            PropRandom random(0x5eed0015);
            for (int i = 0; i < 420; ++i) {
                // Equal steps in z cover equal areas of a sphere, so a uniform z spreads the stars
                // evenly instead of crowding them at the zenith; starting at 0.05 keeps them above
                // the horizon.
                const double z = random.range(0.05, 1.0), a = random.range(0.0, 2.0 * pi);
                const double r = std::sqrt(1.0 - z * z);
                stars_.push_back({r * std::cos(a), r * std::sin(a), z});
                // The product of two uniform numbers favours small values, so most stars are dim:
                // the range is 0.3 to 2.0 with a mean near 0.73. Entry i belongs to stars_[i].
                brightness_.push_back(0.3 + 1.7 * random.unit() * random.unit());
            }
        }
    }

    Rgb radiance(const Dir& d) const {
        const double up = d[2];
        Rgb sky;
        if (day_) {
            const Rgb horizon = {0.62, 0.74, 0.92}, zenith = {0.10, 0.28, 0.78}, ground = {0.20, 0.18, 0.15};
            // Both blends start from the horizon colour at up = 0, so no seam shows. The power
            // below 1 brings the zenith colour in quickly (up = 0.25 already blends 47%), and the
            // ground is reached in full at up = -1/6. Testing the sign first also keeps pow from a
            // negative base.
            sky = up >= 0.0 ? mix(horizon, zenith, std::pow(up, 0.55)) : mix(horizon, ground, std::min(1.0, -up * 6));
            const double c = dot(d, sun_);
            const double glow = std::pow(std::max(c, 0.0), 64.0) * 0.8;
            for (double& s : sky) s += glow;
            // The disc replaces the sky and glow instead of adding to them, so its peak stays at
            // 5.5, under rgbm_range.
            if (c > std::cos(2.2 * pi / 180.0))
                sky = {5.5, 5.2, 4.6};
        } else {
            const Rgb horizon = {0.035, 0.045, 0.09}, zenith = {0.004, 0.007, 0.025}, ground = {0.01, 0.01, 0.012};
            sky = up >= 0.0 ? mix(horizon, zenith, std::pow(up, 0.5)) : mix(horizon, ground, std::min(1.0, -up * 6));
            const double c = dot(d, moon_);
            const double glow = std::pow(std::max(c, 0.0), 200.0) * 0.08;
            for (double& s : sky) s += glow;
            if (c > std::cos(1.8 * pi / 180.0))
                sky = {0.85, 0.86, 0.80};
        }
        return sky;
    }

    // The stars, each as one texel of a map of the mapping.
    void add_stars(std::vector<Rgb>& map, int width, int height) const {
        for (std::size_t i = 0; i < stars_.size(); ++i) {
            const Dir& d = stars_[i];
            const double u = std::atan2(d[1], d[0]) / (2.0 * pi) + 0.5, v = std::acos(d[2]) / pi;
            // atan2 can return pi, which makes u = 1 and x = width; the clamp keeps that star in
            // the last column.
            const int x = std::clamp(static_cast<int>(u * width), 0, width - 1);
            const int y = std::clamp(static_cast<int>(v * height), 0, height - 1);
            for (double& c : map[static_cast<std::size_t>(y) * width + x]) c += brightness_[i];
        }
    }

private:
    bool day_;
    Dir sun_, moon_;
    std::vector<Dir> stars_;
    std::vector<double> brightness_;
};

double to_srgb(double linear) {
    // Radiance above 1 is cut off, so in the picture the sun's disc becomes plain white; 0.5
    // encodes to about 0.735, byte 188.
    const double c = std::clamp(linear, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The radiance on a grid of the mapping. The stars show in the picture but
// light nothing: as single bright texels they would only add noise to the
// light's blurred bands.
std::vector<Rgb> radiance_map(const SkyField& field, int width, int height, bool stars) {
    std::vector<Rgb> map(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            map[static_cast<std::size_t>(y) * width + x] =
                field.radiance(from_uv((x + 0.5) / width, (y + 0.5) / height));
    if (stars)
        field.add_stars(map, width, height);
    return map;
}

// An orthonormal frame about n.
void frame_of(const Dir& n, Dir& t, Dir& b) {
    // The helper axis must not be nearly parallel to n, or the cross product shrinks towards zero
    // and the division below breaks down. Switching at 0.9 keeps its length above 0.43.
    const Dir a = std::abs(n[2]) < 0.9 ? Dir{0, 0, 1} : Dir{1, 0, 0};
    t = {a[1] * n[2] - a[2] * n[1], a[2] * n[0] - a[0] * n[2], a[0] * n[1] - a[1] * n[0]};
    const double l = std::sqrt(dot(t, t));
    for (double& c : t) c /= l;
    b = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
}

Rgb lookup(const std::vector<Rgb>& map, int width, int height, const Dir& d) {
    const double u = std::atan2(d[1], d[0]) / (2.0 * pi) + 0.5;
    // A sampled direction can round to just beyond 1 in z, where acos would give NaN.
    const double v = std::acos(std::clamp(d[2], -1.0, 1.0)) / pi;
    const int x = std::clamp(static_cast<int>(u * width), 0, width - 1);
    const int y = std::clamp(static_cast<int>(v * height), 0, height - 1);
    return map[static_cast<std::size_t>(y) * width + x];
}

std::array<std::uint8_t, 4> to_rgbm(const Rgb& c) {
    const double peak = std::max({c[0], c[1], c[2], 1e-6}) / rgbm_range;
    // The shared multiplier is rounded up to a whole byte step so that no channel within range
    // exceeds 1 after the division, and its floor of 1/255 avoids dividing by zero for black. A
    // peak of 3 gives 0.5, then m = 128/255, and that channel is stored as 254; anything above 6
    // is clipped.
    const double m = std::ceil(std::clamp(peak, 1.0 / 255.0, 1.0) * 255.0) / 255.0;
    return {prop_byte(c[0] / (rgbm_range * m)), prop_byte(c[1] / (rgbm_range * m)), prop_byte(c[2] / (rgbm_range * m)),
            prop_byte(m)};
}

} // namespace

SkyImage sky_picture(int elevation, int width) {
    const SkyField field(elevation);
    SkyImage image{width, width / 2, {}};
    const std::vector<Rgb> map = radiance_map(field, image.width, image.height, true);
    image.rgba.reserve(map.size() * 4);
    for (const Rgb& c : map) {
        for (double channel : c) image.rgba.push_back(prop_byte(to_srgb(channel)));
        image.rgba.push_back(255);
    }
    return image;
}

SkyImage sky_ibl(int elevation, int band) {
    constexpr int bands = 8;
    constexpr int samples = 384;
    const SkyField field(elevation);
    const int sourceWidth = 256, sourceHeight = 128;
    // The stars are left out here, and every band reads this one map.
    const std::vector<Rgb> source = radiance_map(field, sourceWidth, sourceHeight, false);
    const int height = band / 2;
    SkyImage image{band, height * bands, {}};
    image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
    for (int k = 0; k < bands; ++k) {
        const double roughness = static_cast<double>(k) / (bands - 1);
        // a cosine-power lobe as wide as the roughness: the last band is
        // the cosine-weighted (diffuse) one
        const double alpha = std::max(roughness * roughness, 1e-3);
        // Roughness 1/7 gives an exponent of about 4800, a very tight lobe; roughness 1 gives 0.
        const double exponent = std::max(2.0 / (alpha * alpha) - 2.0, 0.0);
        // One stream per band, consumed texel by texel: changing the loop order or the number of
        // draws changes the output bytes.
        PropRandom random(0x1b1 + static_cast<std::uint64_t>(k));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < band; ++x) {
                const Dir n = from_uv((x + 0.5) / band, (y + 0.5) / height);
                Rgb sum{0, 0, 0};
                // Roughness 0 is a mirror, so the band copies the nearest source texel without
                // sampling.
                if (k == 0) {
                    sum = lookup(source, sourceWidth, sourceHeight, n);
                } else {
                    Dir t, b;
                    frame_of(n, t, b);
                    for (int s = 0; s < samples; ++s) {
                        // Draws directions in proportion to the lobe times the cosine, so the
                        // plain average below needs no weights. With exponent 0 this is the square
                        // root of a uniform number, the cosine-weighted hemisphere.
                        const double cosTheta = std::pow(random.unit(), 1.0 / (exponent + 2.0));
                        const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
                        const double a = random.range(0.0, 2.0 * pi);
                        Dir d;
                        for (int c = 0; c < 3; ++c)
                            d[c] = n[c] * cosTheta + (t[c] * std::cos(a) + b[c] * std::sin(a)) * sinTheta;
                        const Rgb l = lookup(source, sourceWidth, sourceHeight, d);
                        for (int c = 0; c < 3; ++c) sum[c] += l[c];
                    }
                    for (double& c : sum) c /= samples;
                }
                // Texels are appended row by row and band by band, which alone stacks the bands:
                // with band = 64, band k starts at row 32k.
                for (std::uint8_t byte : to_rgbm(sum)) image.rgba.push_back(byte);
            }
    }
    return image;
}

void sky_images_write(const std::string& dataDir) {
    for (int elevation : {60, -15}) {
        // appended: GCC 12 warns of a false overlap (-Wrestrict) for a
        // literal put before a temporary string
        std::string tag = elevation > 0 ? "+" : "";
        // to_string supplies the minus sign itself, so the tags are "+60" and "-15".
        tag += std::to_string(elevation);
        const SkyImage picture = sky_picture(elevation, 1024);
        prop_write_png(dataDir, "QIRNO/Skies/Sky" + tag + ".png", picture.width, picture.height, picture.rgba);
        const SkyImage ibl = sky_ibl(elevation, 64);
        prop_write_png(dataDir, "QIRNO/Skies/IBL" + tag + ".png", ibl.width, ibl.height, ibl.rgba);
    }
}

} // namespace demo_assets
