#include "qirno/resources/resource.hpp"

#include "qirno/core/async.hpp"
#include "qirno/resources/resource_manager.hpp"

#include "engine/core/files.hpp"
#include "engine/core/math.hpp"

#include <exception>

QIRNO_Resource::QIRNO_Resource() { inherit_(ClassRecord_); }

namespace {

std::string bytes_sha1(gm::Buffer buffer) {
    const auto bytes = gm::buffer_get_bytes(buffer);
    return gm::sha1_string_utf8(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

QIRNO_Resource& QIRNO_Resource::from_buffer(gm::Buffer) { throw QIRNO_NotImplementedException(); }

QIRNO_Resource& QIRNO_Resource::to_buffer(gm::Buffer) { throw QIRNO_NotImplementedException(); }

bool QIRNO_Resource::check_file(const std::string& file, const std::optional<std::string>& sha1,
                                const ErrorHandler& onError) {
    std::optional<QIRNO_Exception> error;
    if (!gm::file_exists(file))
        error.emplace("File " + file + " does not exist!");
    else if (sha1 && gm::sha1_file(file) != *sha1)
        error.emplace("SHA1 does not match!");
    if (!error)
        return true;
    if (!onError)
        throw *error;
    onError(*error);
    return false;
}

QIRNO_Resource& QIRNO_Resource::from_file(const std::string& file, const std::optional<std::string>& sha1) {
    Path = file;
    check_file(file);
    const gm::UniqueBuffer bytes(gm::buffer_load(file));
    if (bytes.is_none())
        throw QIRNO_Exception("File " + file + " could not be read!");
    // the digest of the bytes read, not of the file read again: a file
    // replaced in between would load unchecked
    if (sha1 && bytes_sha1(bytes.get()) != *sha1)
        throw QIRNO_Exception("SHA1 does not match!");
    gm::buffer_seek(bytes.get(), gm::buffer_seek_start, 0);
    from_buffer(bytes.get());
    return *this;
}

QIRNO_Resource& QIRNO_Resource::to_file(const std::string& file) {
    const gm::UniqueBuffer bytes(gm::buffer_create(1, gm::buffer_grow, 1));
    // written first, so that a model the writer refuses leaves no folder behind
    to_buffer(bytes.get());
    const std::string folder = gm::filename_dir(file);
    if (!folder.empty() && !gm::directory_exists(folder))
        gm::directory_create(folder);
    // only the bytes written: a growing buffer's spare room is not the file's
    if (!gm::buffer_save_ext(bytes.get(), file, 0, gm::buffer_tell(bytes.get())))
        throw QIRNO_Exception("File " + file + " could not be written!");
    return *this;
}

QIRNO_Resource& QIRNO_Resource::from_file_async(const std::string& file, const std::optional<std::string>& sha1,
                                                QIRNO_LoadCallback callback) {
    Path = file;
    const bool passed = check_file(file, sha1, [&](const QIRNO_Exception& error) {
        if (callback)
            callback(&error, QIRNO_LoadResult());
    });
    if (!passed)
        return *this;

    // the pending load holds the resource, so it outlives a destroy before
    // the load completes and can tell the caller about it
    std::shared_ptr<QIRNO_Resource> self = weak_from_this().lock();
    if (self == nullptr)
        throw QIRNO_Exception("A resource loaded in the background must be made with make_shared!");
    qirno_buffer_load_async(file, [self, sha1, callback](const QIRNO_Exception* error, const gm::Buffer& buffer) {
        const QIRNO_LoadResult result(self);
        if (error != nullptr) {
            if (callback)
                callback(error, result);
            return;
        }
        const gm::UniqueBuffer loaded(buffer);
        if (self->destroyed_) {
            const QIRNO_Exception cancelled("Resource was destroyed before its load completed!");
            if (callback)
                callback(&cancelled, result);
            return;
        }
        // the file may have been replaced since the check above: the digest
        // that counts is the one of the bytes about to be parsed
        if (sha1 && bytes_sha1(buffer) != *sha1) {
            const QIRNO_Exception mismatch("SHA1 does not match!");
            if (callback)
                callback(&mismatch, result);
            return;
        }
        gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
        // every failure of the read ends at the callback, so that whoever
        // counts loads in flight (the manager) hears of it
        try {
            self->from_buffer(buffer);
        } catch (const QIRNO_Exception& thrown) {
            if (callback)
                callback(&thrown, result);
            return;
        } catch (const std::exception& thrown) {
            // an engine fault (gm::Error) or std::bad_alloc
            const QIRNO_Exception failure(thrown.what());
            if (callback)
                callback(&failure, result);
            return;
        }
        if (callback)
            callback(nullptr, result);
    });
    return *this;
}

QIRNO_Resource& QIRNO_Resource::ref() {
    counter_ += 1;
    return *this;
}

bool QIRNO_Resource::free() {
    counter_ -= 1;
    // a ref() after the destroy brings the count back to 1, and its free()
    // must not run the destroy actions again
    if (!destroyed_ && gm::real_eq(counter_, 0)) {
        destroy();
        return true;
    }
    return false;
}

void QIRNO_Resource::destroy() {
    QIRNO_Class::destroy();
    destroyed_ = true;
    if (const auto manager = manager_.lock())
        manager->forget_(managerKey_, *this);
    manager_.reset();
}
