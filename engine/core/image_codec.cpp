#include "engine/core/image_codec.hpp"

#include "engine/core/file_io.hpp"

#include <climits>

// Internal linkage for both, so that no stb symbol leaves this file and a
// test or tool may carry its own copy.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#if defined(__GNUC__) && !defined(__clang__)
// stb's buffered reader, inlined, looks half-initialised to GCC's optimiser
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace gm::detail {

bool image_decode(std::span<const std::uint8_t> file, RgbaImage& out) {
    if (file.empty() || file.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    int width = 0, height = 0, channels = 0;
    // the size a header declares is read first: a GIF of a few bytes may
    // declare a canvas of gigabytes, which the decoder would fill
    if (stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels) == 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > image_pixels_max) {
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}

std::vector<std::uint8_t> image_encode_png(int width, int height, const std::uint8_t* rgba) {
    std::vector<std::uint8_t> png;
    if (width <= 0 || height <= 0 || rgba == nullptr || width > INT_MAX / 4) {
        return png;
    }
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba, width * 4) == 0) {
        png.clear();
    }
    return png;
}

bool image_write_png(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    const std::vector<std::uint8_t> png = image_encode_png(width, height, rgba);
    return !png.empty() && write_resolved_file(path, png.data(), png.size());
}

} // namespace gm::detail
