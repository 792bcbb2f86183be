/*
 * Gives the asset generators repeatable random numbers and file output. The text and PNG writers
 * turn their input into bytes and hand them to prop_write_file, which writes a partial file and
 * renames it into place.
 */
#include "tools/demo_assets/prop_output.hpp"

#include "engine/core/image_codec.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace demo_assets {

std::uint64_t PropRandom::next() {
    // The state steps by an odd constant and wraps modulo 2^64, so it passes through every 64-bit
    // value before repeating; the mixing below works on the copy in z.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, and scales by 2^-53, so the largest result
// is 1 - 2^-53.
double PropRandom::unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

void prop_write_file(const std::string& root, const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = std::filesystem::path(root) / relative;
    std::error_code error;
    // An error is not thrown here: if the folder is missing, the stream check below throws
    // instead.
    std::filesystem::create_directories(path.parent_path(), error);
    // written beside and renamed, so that a failed run leaves the old file
    const std::filesystem::path partial = path.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, path, error);
    if (error)
        throw std::runtime_error("cannot replace " + path.string() + ": " + error.message());
}

void prop_write_text(const std::string& root, const std::string& relative, const std::string& text) {
    prop_write_file(root, relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void prop_write_png(const std::string& root, const std::string& relative, int width, int height,
                    const std::vector<std::uint8_t>& rgba) {
    // The encoder gets a bare pointer, so the length is checked first: 1024 x 512 needs 2097152
    // bytes.
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::runtime_error(relative + ": the pixels do not fill " + std::to_string(width) + " x " +
                                 std::to_string(height));
    const std::vector<std::uint8_t> png = gm::detail::image_encode_png(width, height, rgba.data());
    if (png.empty())
        throw std::runtime_error(relative + ": the PNG encoder failed");
    prop_write_file(root, relative, png);
}

std::uint8_t prop_byte(double value) {
    // Halves round away from zero: 0.5 gives 127.5, then 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

} // namespace demo_assets
