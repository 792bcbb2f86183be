/*
 * Checks a drawn RGBA picture against a stored image by counting the pixels that are too far off,
 * or stores it as the new reference when the environment asks. File, size and byte count are
 * checked before any pixel is read.
 */
#include "support/golden_frame.hpp"

#include "engine/core/image_codec.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qirno_test {

std::filesystem::path golden_file(const std::string& relative) {
    return std::filesystem::path(QIRNO_TESTS_SOURCE_DIR) / relative;
}

::testing::AssertionResult matches_golden_file(const std::filesystem::path& path, int width, int height,
                                               const std::vector<std::uint8_t>& rgba, int channelTolerance,
                                               double offShare) {
    // Only the exact value "1" switches to writing; nothing is compared then, and a successful
    // write passes.
    if (const char* update = std::getenv("QIRNO_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        if (!gm::detail::image_write_png(path.string(), width, height, rgba.data()))
            return ::testing::AssertionFailure() << "could not write " << path;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure() << "no golden frame " << path;
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    gm::detail::RgbaImage golden;
    if (!gm::detail::image_decode(file, golden) || golden.width != width || golden.height != height)
        return ::testing::AssertionFailure() << path << " is not a " << width << " x " << height << " image";
    // The loop indexes both buffers with one counter, so their lengths must agree.
    if (rgba.size() != golden.pixels.size())
        return ::testing::AssertionFailure()
               << "the picture holds " << rgba.size() << " bytes, not " << golden.pixels.size();
    std::size_t off = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        int d = 0;
        // A pixel is judged by its worst channel, alpha included. The values are widened to int so
        // that 10 - 250 gives -240 and does not wrap.
        for (std::size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(rgba[i + c]) - int(golden.pixels[i + c])));
        off += d > channelTolerance ? 1 : 0;
    }
    const double share = double(off) / double(rgba.size() / 4);
    // A share equal to the limit still passes: with 0.01, a 100 x 100 picture may have 100 pixels
    // off, not 101.
    if (share > offShare)
        return ::testing::AssertionFailure()
               << share * 100 << "% of the pixels differ by more than " << channelTolerance;
    return ::testing::AssertionSuccess();
}

} // namespace qirno_test
