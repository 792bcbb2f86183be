/*
 * Computes the demo's sprites pixel by pixel, with no source artwork. Each builder allocates a
 * blank strip, sets its origin where it needs one, and fills every pixel from a formula in
 * coordinates centred on the frame or from the pixel's column and row. The list adds the two skin
 * strips made elsewhere, and the writer saves each strip as one PNG.
 */
#include "tools/demo_assets/sprite_images.hpp"

#include "tools/demo_assets/prop_output.hpp"
#include "tools/demo_assets/sprite_skins.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace demo_assets {

namespace {

constexpr double pi = std::numbers::pi;

// The pixels start as zeros, fully transparent, and the origin stays at the top left unless the
// caller moves it.
SpriteStrip strip(int index, const char* name, const char* file, int width, int height, int frames) {
    SpriteStrip s;
    s.index = index;
    s.name = name;
    s.file = file;
    s.frameWidth = width;
    s.height = height;
    s.frames = frames;
    s.rgba.assign(static_cast<std::size_t>(width) * frames * height * 4, 0);
    return s;
}

// Colours and alpha come in as fractions of 1. There is no bounds check: x must be below
// frameWidth, or the write lands in the next frame or row.
void put(SpriteStrip& s, int frame, int x, int y, double r, double g, double b, double a) {
    // A row spans all frames, so the stride is frameWidth * frames. In a strip of two 64-pixel
    // frames, frame 1 at x = 0, y = 1 starts at byte (128 + 64) * 4 = 768.
    const std::size_t at = (static_cast<std::size_t>(y) * s.frameWidth * s.frames + frame * s.frameWidth + x) * 4;
    s.rgba[at] = prop_byte(r);
    s.rgba[at + 1] = prop_byte(g);
    s.rgba[at + 2] = prop_byte(b);
    s.rgba[at + 3] = prop_byte(a);
}

// White, for the particle tint: a bright core and six rays fading out.
SpriteStrip gunfire() {
    constexpr int size = 64;
    SpriteStrip s = strip(0, "SprGunfire", "Sprites/Gunfire.png", size, size, 1);
    s.xorigin = s.yorigin = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at pixel centres, mapped to -1..1: column 0 gives -0.984 and column 63 gives
            // 0.984, which keeps the flash symmetric.
            const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
            const double core = std::exp(-r * r * 18.0);
            // |cos(3a)| peaks every 60 degrees, hence six rays; the 12th power narrows them and 1
            // - r ends them at the edge of the circle.
            const double rays = std::pow(std::abs(std::cos(a * 3.0)), 12.0) * std::max(0.0, 1.0 - r);
            const double alpha = std::clamp(core + rays * 0.9, 0.0, 1.0);
            put(s, 0, x, y, 1, 1, 1, alpha);
        }
    return s;
}

// The post-processor's identity table: 16 slices of 16 x 16 side by side,
// slice = blue, column in the slice = red, row = green.
SpriteStrip grading() {
    // Dividing by 15, not 16, makes the last step reach exactly 1. Column 37 lies in slice 2,
    // column 5: red 5/15, blue 2/15. The integer division x / 16 is intended, as it picks the
    // slice.
    SpriteStrip s = strip(1, "SprColorGrading", "Sprites/ColorGrading.png", 256, 16, 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 256; ++x) put(s, 0, x, y, (x % 16) / 15.0, y / 15.0, (x / 16) / 15.0, 1);
    return s;
}

// The zombie's collision box: 10 x 10 about the origin.
SpriteStrip zombie_mask() {
    SpriteStrip s = strip(10, "SprZombieMask", "Sprites/ZombieMask.png", 10, 10, 1);
    s.xorigin = s.yorigin = 5;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) put(s, 0, x, y, 1, 1, 1, 1);
    return s;
}

// Frame 0 a soft puff in white (tinted by the emitter), frame 1 its normals
// in rgb with the smoothness in alpha, for the lit particles.
SpriteStrip dirt() {
    constexpr int size = 64;
    SpriteStrip s = strip(15, "SprDirt", "Sprites/Dirt.png", size, size, 2);
    s.xorigin = s.yorigin = size / 2;
    // A fixed seed repeats the same puff on each run. The lumps take their draws first, then each
    // pixel takes one for its shade.
    PropRandom random(0xd127);
    // a few lumps make the puff's outline and its bumps
    struct Lump {
        // Centre and radius in the frame's -1..1 coordinates. The ranges below keep a lump within
        // 0.35 + 0.45 = 0.8 of the centre on each axis, so the puff does not touch the frame's
        // border.
        double x, y, r;
    };
    std::vector<Lump> lumps;
    for (int i = 0; i < 9; ++i)
        lumps.push_back({random.range(-0.35, 0.35), random.range(-0.35, 0.35), random.range(0.25, 0.45)});
    // Treats each lump as a half sphere and returns the highest surface at the point: its radius
    // at a lump's centre, 0 at its rim and outside all lumps.
    auto height = [&](double x, double y) {
        double h = 0.0;
        for (const Lump& l : lumps) {
            const double d = ((x - l.x) * (x - l.x) + (y - l.y) * (y - l.y)) / (l.r * l.r);
            if (d < 1.0)
                h = std::max(h, std::sqrt(1.0 - d) * l.r);
        }
        return h;
    };
    // Half a pixel, as a pixel is 2 / size wide here; the slopes below are thus measured across
    // one pixel.
    const double e = 1.0 / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double px = (x + 0.5) / size * 2 - 1, py = (y + 0.5) / size * 2 - 1;
            const double h = height(px, py);
            // Opaque from height 0.25 upwards, the smallest radius a lump can have, so only the
            // thin rims are see-through.
            const double alpha = std::clamp(h * 4.0, 0.0, 1.0);
            const double shade = 0.75 + 0.25 * random.unit();
            put(s, 0, x, y, shade, shade, shade, alpha);
            // normal from the height's slope; up the image is -y
            double nx = -(height(px + e, py) - height(px - e, py)) / (2 * e);
            double ny = (height(px, py + e) - height(px, py - e)) / (2 * e);
            double nz = 1.0;
            // At least 1 because nz is 1, so the divisions are always defined. Where the height is
            // flat the normal is (0, 0, 1), stored as (0.5, 0.5, 1).
            const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= l;
            ny /= l;
            nz /= l;
            put(s, 1, x, y, nx * 0.5 + 0.5, ny * 0.5 + 0.5, nz * 0.5 + 0.5, 0.15);
        }
    return s;
}

// A ring with a dot and four ticks, white, origin in the middle.
SpriteStrip reticle() {
    constexpr int size = 32;
    SpriteStrip s = strip(18, "SprReticle", "Sprites/Reticle.png", size, size, 1);
    s.xorigin = s.yorigin = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - size / 2.0, dy = y + 0.5 - size / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            // A ring of radius 10 pixels, full within half a pixel of it and gone at 1.5: r = 10.8
            // gives alpha 0.7.
            double a = std::clamp(1.5 - std::abs(r - 10.0), 0.0, 1.0);
            // Taking the larger value lets ring and dot overlap without adding up.
            a = std::max(a, std::clamp(2.0 - r, 0.0, 1.0));
            // |dx| < 1 admits the two pixel columns at -0.5 and 0.5, so each tick is two pixels
            // wide and four long.
            const bool tick =
                (std::abs(dx) < 1.0 && r > 12.0 && r < 16.0) || (std::abs(dy) < 1.0 && r > 12.0 && r < 16.0);
            if (tick)
                a = 1.0;
            put(s, 0, x, y, 1, 1, 1, a);
        }
    return s;
}

} // namespace

// Ordered by asset index but with gaps, so a position in this list is not an index: element 2 is
// sprite 10. Look at the strip's index field instead.
std::vector<SpriteStrip> sprite_strips() {
    std::vector<SpriteStrip> all;
    all.push_back(gunfire());
    all.push_back(grading());
    all.push_back(zombie_mask());
    all.push_back(sprite_skins_player());
    all.push_back(dirt());
    all.push_back(sprite_skins_zombie());
    all.push_back(reticle());
    return all;
}

void sprite_images_write(const std::string& dataDir) {
    for (const SpriteStrip& s : sprite_strips())
        prop_write_png(dataDir, s.file, s.frameWidth * s.frames, s.height, s.rgba);
}

} // namespace demo_assets
