#pragma once

// Image files to and from RGBA8 pixels. The one place the engine compiles
// stb's image code.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gm::detail {

// Pixels as RGBA8, rows top first: width * height * 4 bytes.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The most pixels an image file may declare: 256 MiB as RGBA8, 8192 x 8192.
inline constexpr std::uint64_t image_pixels_max = std::uint64_t{1} << 26;

// Decodes the bytes of a PNG, GIF (its first frame) or JPEG file into out.
// False, with out untouched, when the bytes are not such an image, declare
// more than image_pixels_max pixels or are larger than the decoder accepts
// (2 GiB).
bool image_decode(std::span<const std::uint8_t> file, RgbaImage& out);

// The bytes of a PNG file holding width x height RGBA8 pixels, rows top
// first (rgba is width * height * 4 bytes, borrowed). Empty for a size
// below 1 or a null rgba, or when the encoder fails.
std::vector<std::uint8_t> image_encode_png(int width, int height, const std::uint8_t* rgba);

// image_encode_png written to path as given (not resolved against the
// working directory); false when encoding or writing fails.
bool image_write_png(const std::string& path, int width, int height, const std::uint8_t* rgba);

} // namespace gm::detail
