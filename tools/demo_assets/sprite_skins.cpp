/*
 * Paints the character skins as flat colour bands with a little noise. Each public function makes
 * an empty strip, describes its two looks and calls the painter once per frame with a seed of its
 * own. The painter finds a pixel's band from its row, picks a colour from the look, shades it and
 * stores it opaque. Positions come from the constants of skin_layout.hpp.
 */
#include "tools/demo_assets/sprite_skins.hpp"

#include "tools/demo_assets/prop_output.hpp"
#include "tools/demo_assets/skin_layout.hpp"

#include <array>
#include <cmath>

namespace demo_assets {

namespace {

using Rgb = std::array<int, 3>;

// Colours are 0 to 255 per channel. The looks below are filled by position, so reordering these
// fields would silently swap colours; the flags are left out there and keep their defaults.
struct Look {
    Rgb hair, skin, shirt, trousers, shoes, eyes, mouth;
    // long hair reaches over the face half's sides
    bool longHair = false;
    // the zombies' clothes are torn and stained
    bool torn = false;
};

// One frame, band by band; small seeded noise keeps the flat colours from
// looking printed.
void paint(SpriteStrip& s, int frame, const Look& look, std::uint64_t seed) {
    // One generator runs through the whole frame. A torn look takes a second draw on shirt and
    // trouser pixels only, so changing that flag or the bands shifts the noise of all later
    // pixels.
    PropRandom random(seed);
    // The band count must divide the height evenly; otherwise the leftover bottom rows get a band
    // number past the last one, match no case and stay skin coloured.
    const int w = skin_width, h = skin_height, bandRows = h / skin_band_count;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            const auto band = static_cast<SkinBand>(y / bandRows);
            Rgb c = look.skin;
            switch (band) {
            case SkinBand::Face: {
                // Columns between skin_hair_u1 and skin_face_u0, if there are any, stay skin.
                c = u < skin_hair_u1 ? look.hair : look.skin;
                // the face half: eyes at a third from the top, a mouth below
                const double fu = (u - skin_face_u0) / (skin_face_u1 - skin_face_u0);
                // No band offset is subtracted, so fv runs from 0 to 1 only while the face band is
                // the topmost one.
                const double fv = v / skin_band_height;
                if (u >= skin_face_u0) {
                    // Hair goes first and the eyes and mouth afterwards, so the features win where
                    // areas meet. Long hair covers the outer 12 percent on each side.
                    if (fv < 0.2 || (look.longHair && (fu < 0.12 || fu > 0.88)))
                        c = look.hair;
                    // The eyes mirror each other about fu = 0.5: 0.22 to 0.38 and 0.62 to 0.78.
                    const bool eye = fv > 0.36 && fv < 0.5 && ((fu > 0.22 && fu < 0.38) || (fu > 0.62 && fu < 0.78));
                    const bool mouth = fv > 0.7 && fv < 0.8 && fu > 0.32 && fu < 0.68;
                    if (eye)
                        c = look.eyes;
                    if (mouth)
                        c = look.mouth;
                }
                break;
            }
            case SkinBand::Skin: c = look.skin; break;
            case SkinBand::Shirt: c = look.shirt; break;
            // Shoes have no band of their own; they take the trousers band from skin_shoes_v0
            // down.
            case SkinBand::Trousers: c = v >= skin_shoes_v0 ? look.shoes : look.trousers; break;
            }
            double shade = 0.94 + 0.06 * random.unit();
            // The band tests come before the draw, so untorn looks and other bands use one random
            // number per pixel. A hit shows darkened skin through the cloth.
            if (look.torn && (band == SkinBand::Shirt || band == SkinBand::Trousers) && random.unit() < 0.08) {
                c = look.skin;
                shade *= 0.8;
            }
            // Rows run across all frames, so this frame begins frame * w pixels into the row.
            const std::size_t at = (static_cast<std::size_t>(y) * w * s.frames + frame * w + x) * 4;
            for (int k = 0; k < 3; ++k) s.rgba[at + k] = prop_byte(c[k] / 255.0 * shade);
            s.rgba[at + 3] = 255;
        }
}

// Both callers paint frames 0 and 1, so skin_frames must be at least 2 for those writes to stay
// inside the buffer allocated here.
SpriteStrip skin_strip(int index, const char* name, const char* file) {
    SpriteStrip s;
    s.index = index;
    s.name = name;
    s.file = file;
    s.frameWidth = skin_width;
    s.height = skin_height;
    s.frames = skin_frames;
    s.rgba.assign(static_cast<std::size_t>(skin_width) * skin_frames * skin_height * 4, 0);
    return s;
}

} // namespace

SpriteStrip sprite_skins_player() {
    SpriteStrip s = skin_strip(13, "SprCharacter", "Sprites/Character.png");
    const Look blue{{62, 40, 24}, {224, 172, 138}, {46, 86, 160}, {52, 54, 62},
                    {30, 24, 20}, {30, 40, 70},    {150, 70, 60}};
    const Look olive{{28, 22, 18}, {160, 112, 80}, {92, 104, 56}, {58, 50, 44},
                     {36, 30, 24}, {40, 30, 20},   {120, 56, 48}};
    // Different seeds give the two looks different grain.
    paint(s, 0, blue, 0x13a);
    paint(s, 1, olive, 0x13b);
    return s;
}

SpriteStrip sprite_skins_zombie() {
    SpriteStrip s = skin_strip(16, "SprZombie", "Sprites/Zombie.png");
    Look male{{48, 52, 40}, {120, 150, 104}, {128, 40, 36}, {60, 66, 90}, {40, 34, 30}, {230, 220, 90}, {70, 20, 20}};
    // Set by name after the colours, as the braces above stop at the mouth.
    male.torn = true;
    Look female{{90, 40, 30}, {132, 158, 120}, {150, 120, 150}, {70, 60, 58},
                {50, 36, 36}, {230, 220, 90},  {80, 24, 28}};
    female.torn = true;
    female.longHair = true;
    paint(s, 0, male, 0x16a);
    paint(s, 1, female, 0x16b);
    return s;
}

} // namespace demo_assets
