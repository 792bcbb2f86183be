#pragma once

// The layout of the character skins (player: sprite 13, two frames; zombies:
// sprite 16, frame 0 male, frame 1 female), shared by the skin generator and
// the character model so that the model's texture coordinates land on the
// right colours.
//
// Every frame is skin_width x skin_height pixels cut into four horizontal
// bands of equal height. Texture coordinates run u left to right and v from
// the top row (v = 0) to the bottom row (v = 1), as the library samples a
// sprite's frame.
//
//   band      v range        what a box of the body maps into it
//   face      0.00 - 0.25    the head: u 0.0 - 0.5 is hair (back, top and
//                            sides of the head), u 0.5 - 1.0 is the face
//                            (eyes and mouth on skin, centred in that half)
//   skin      0.25 - 0.50    bare skin: neck, forearms, hands
//   shirt     0.50 - 0.75    chest, spine, upper arms
//   trousers  0.75 - 1.00    hips, legs; the bottom eighth of the band
//                            (v 0.96875 - 1.0) is shoes
//
// Each band is one flat colour apart from the face's features and the shoes,
// so a box may map every face into any rectangle inside its band; keep a
// texel clear of the band's edges (skin_band_inset) so filtering never
// bleeds a neighbouring band in.

namespace demo_assets {

inline constexpr int skin_width = 64;
inline constexpr int skin_height = 64;
inline constexpr int skin_frames = 2;

enum class SkinBand { Face = 0, Skin = 1, Shirt = 2, Trousers = 3 };

inline constexpr int skin_band_count = 4;
inline constexpr double skin_band_height = 1.0 / skin_band_count;
// one texel and a half, in v, kept clear of each band's edges
inline constexpr double skin_band_inset = 1.5 / skin_height;

// The top and bottom v of a band.
constexpr double skin_band_v0(SkinBand band) { return static_cast<int>(band) * skin_band_height; }
constexpr double skin_band_v1(SkinBand band) { return (static_cast<int>(band) + 1) * skin_band_height; }
// The same, kept clear of the neighbouring bands: use these for a box's uvs.
constexpr double skin_band_v0_inner(SkinBand band) { return skin_band_v0(band) + skin_band_inset; }
constexpr double skin_band_v1_inner(SkinBand band) { return skin_band_v1(band) - skin_band_inset; }

// The head's two halves of the face band, in u.
inline constexpr double skin_hair_u0 = 0.0;
inline constexpr double skin_hair_u1 = 0.5;
inline constexpr double skin_face_u0 = 0.5;
inline constexpr double skin_face_u1 = 1.0;
// Where shoes start within the trousers band, in v.
inline constexpr double skin_shoes_v0 = 0.96875;

} // namespace demo_assets
