#pragma once

// What every generator of the demo's props, sky, sprites and sounds shares:
// a seeded random source whose numbers are the same on every machine (the
// standard distributions are not), and writing files under the data folder.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_assets {

// splitmix64: a fixed sequence for a seed.
class PropRandom {
public:
    explicit PropRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t state_;
};

// Writes bytes to <root>/<relative>, making the folders on the way; a
// failure throws std::runtime_error naming the path.
void prop_write_file(const std::string& root, const std::string& relative, const std::vector<std::uint8_t>& bytes);
void prop_write_text(const std::string& root, const std::string& relative, const std::string& text);
// RGBA8 pixels, rows top first, as a PNG file.
void prop_write_png(const std::string& root, const std::string& relative, int width, int height,
                    const std::vector<std::uint8_t>& rgba);

// Clamps to [0, 1] and rounds to a byte.
std::uint8_t prop_byte(double value);

} // namespace demo_assets
