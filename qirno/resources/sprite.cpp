/*
 * Turns an image file into a one-image engine sprite and writes it back out. Both loaders record
 * the path, check the file, ask the engine for a sprite and pass a usable one to take_, which
 * fills in the size and marks the resource loaded. They differ in reporting failure: from_file
 * throws, while from_file_async hands the error to the callback, if there is one. Saving and
 * texture lookup test Raw itself, not IsLoaded.
 */
#include "qirno/resources/sprite.hpp"

#include "qirno/core/async.hpp"

#include "engine/core/files.hpp"

namespace {

QIRNO_Exception undecodable(const std::string& file) {
    return QIRNO_Exception("Image " + file + " could not be loaded!");
}

} // namespace

QIRNO_Sprite::QIRNO_Sprite(const std::optional<std::string>& file, const std::optional<std::string>& sha1) {
    inherit_(ClassRecord_);
    if (file)
        from_file(*file, sha1);
}

void QIRNO_Sprite::take_(gm::Sprite sprite) {
    Raw = sprite;
    Width = gm::sprite_get_width(sprite);
    Height = gm::sprite_get_height(sprite);
    IsLoaded = true;
}

QIRNO_Resource& QIRNO_Sprite::from_file(const std::string& file, const std::optional<std::string>& sha1) {
    Path = file;
    // Path is already set here, so it keeps the new name even when the check or the decoding
    // fails.
    check_file(file, sha1);
    const gm::Sprite sprite = gm::sprite_add(file, 1, false, false, 0, 0);
    if (sprite.is_none())
        throw undecodable(file);
    take_(sprite);
    return *this;
}

QIRNO_Resource& QIRNO_Sprite::from_file_async(const std::string& file, const std::optional<std::string>& sha1,
                                              QIRNO_LoadCallback callback) {
    Path = file;
    const bool passed = check_file(file, sha1, [&](const QIRNO_Exception& error) {
        if (callback)
            callback(&error, QIRNO_LoadResult());
    });
    if (!passed)
        return *this;
    // the engine's image loading completes inside this call
    qirno_sprite_add_async(file, [this, file, callback](const QIRNO_Exception* error, const gm::Sprite& sprite) {
        // No error but no sprite either counts as a decoding failure. The exception is a local, so
        // its pointer is good only while the callback runs.
        if (error == nullptr && sprite.is_none()) {
            const QIRNO_Exception failure = undecodable(file);
            if (callback)
                callback(&failure, QIRNO_LoadResult());
            return;
        }
        // Taken before the callback runs, so the callback can already read Raw, Width and Height.
        if (error == nullptr)
            take_(sprite);
        if (callback)
            callback(error, error ? QIRNO_LoadResult() : QIRNO_LoadResult(sprite));
    });
    return *this;
}

QIRNO_Resource& QIRNO_Sprite::to_file(const std::string& file) {
    if (Raw.is_none())
        throw QIRNO_Exception("Sprite holds no image to save!");
    const std::string folder = gm::filename_dir(file);
    if (!folder.empty() && !gm::directory_exists(folder))
        gm::directory_create(folder);
    if (!gm::sprite_save_strip(Raw, file))
        throw QIRNO_Exception("File " + file + " could not be written!");
    return *this;
}

gm::Texture QIRNO_Sprite::get_texture() const {
    if (Raw.is_none())
        return gm::Texture();
    return gm::sprite_get_texture(Raw, 0);
}

void QIRNO_Sprite::destroy() {
    QIRNO_Resource::destroy();
    // ids are never reused, so a sprite deleted elsewhere stays detectably gone
    if (!Raw.is_none() && gm::sprite_exists(Raw))
        gm::sprite_delete(Raw);
}
