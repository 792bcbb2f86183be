#pragma once

#include "qirno/resources/resource.hpp"

#include "engine/core/sprite.hpp"
#include "engine/gpu/texture.hpp"

#include <optional>
#include <string>

// An image file held as a one-image engine sprite, which the sprite owns, so
// that images are cached and shared like the other resources. Images are not
// a byte format: the file operations go through the engine's image loading.
class QIRNO_Sprite : public QIRNO_Resource {
public:
    static constexpr const char* ClassName_ = "QIRNO_Sprite";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Resource::ClassRecord_};

    // Loads `file` at once when given (checking its SHA-1 when given); throws
    // what from_file throws.
    explicit QIRNO_Sprite(const std::optional<std::string>& file = std::nullopt,
                          const std::optional<std::string>& sha1 = std::nullopt);

    // The engine sprite; none while not loaded. Kept, stale, after destroy.
    gm::Sprite Raw;
    // In pixels, as the engine reports them.
    double Width = 0;
    double Height = 0;

    // Throws on a failed check and when the image cannot be decoded.
    QIRNO_Resource& from_file(const std::string& file, const std::optional<std::string>& sha1 = std::nullopt) override;
    // Completes inside the call: the callback receives (null, engine sprite)
    // on success, (error, nothing) when the check fails or the image cannot
    // be decoded, which leaves the sprite unloaded.
    QIRNO_Resource& from_file_async(const std::string& file, const std::optional<std::string>& sha1 = std::nullopt,
                                    QIRNO_LoadCallback callback = {}) override;
    // Saves the image, creating its folder when missing; throws when the
    // sprite holds no image or the file cannot be written.
    QIRNO_Resource& to_file(const std::string& file) override;
    // The engine texture of the image; none (-1) when the sprite holds none.
    gm::Texture get_texture() const;
    // Leaves the manager, then deletes the engine sprite once.
    void destroy() override;

private:
    void take_(gm::Sprite sprite);
};
