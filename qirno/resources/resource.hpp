#pragma once

#include "qirno/core/callback.hpp"
#include "qirno/core/class.hpp"
#include "qirno/core/exception.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/sprite.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

class QIRNO_Resource;
class QIRNO_ResourceManager;

// What a load hands its callback: nothing (a failed file check), the resource
// (models, animations, materials) or the engine sprite an image load made.
using QIRNO_LoadResult = std::variant<std::monostate, std::shared_ptr<QIRNO_Resource>, gm::Sprite>;
using QIRNO_LoadCallback = QIRNO_Callback<QIRNO_LoadResult>;

// Something loaded from a file, at once or in the background, and shared by
// reference count. Subclasses supply the bytes (from_buffer, to_buffer) and set
// IsLoaded as the last step of from_buffer; this class does the file handling.
// Resources are made with std::make_shared: a background load keeps its
// resource alive until it completes.
class QIRNO_Resource : public QIRNO_Class, public std::enable_shared_from_this<QIRNO_Resource> {
public:
    static constexpr const char* ClassName_ = "QIRNO_Resource";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    QIRNO_Resource();

    // True once the data is in memory.
    bool IsLoaded = false;
    // The file last given to from_file or from_file_async, stored before the
    // file is checked.
    std::optional<std::string> Path;

    // Reads the resource at the buffer's position; the buffer stays the
    // caller's. This class throws QIRNO_NotImplementedException.
    virtual QIRNO_Resource& from_buffer(gm::Buffer buffer);
    // Writes the resource at the buffer's position. This class throws
    // QIRNO_NotImplementedException.
    virtual QIRNO_Resource& to_buffer(gm::Buffer buffer);

    using ErrorHandler = std::function<void(const QIRNO_Exception& error)>;
    // True when the file exists and, with `sha1` given, has that digest (40
    // lowercase hexadecimal digits, compared exactly). On failure: throws when
    // `onError` is empty, else calls it and returns false.
    bool check_file(const std::string& file, const std::optional<std::string>& sha1 = std::nullopt,
                    const ErrorHandler& onError = {});
    // Loads the file at once. Throws on a failed check, an unreadable file or
    // what from_buffer throws; no buffer is left behind. The digest is taken
    // of the bytes read, the ones from_buffer then reads.
    virtual QIRNO_Resource& from_file(const std::string& file, const std::optional<std::string>& sha1 = std::nullopt);
    // Writes the resource to the file, creating its folder when missing once
    // to_buffer has succeeded. Throws what to_buffer throws (then nothing is
    // made on disk), and when the file cannot be written.
    virtual QIRNO_Resource& to_file(const std::string& file);
    // Checks the file and starts a background load. A failed check calls back
    // inside this call with the error and no result; every other outcome
    // arrives when the engine's Async Save/Load event is forwarded: (null,
    // this) on success, (error, this) when the read or from_buffer failed
    // (an engine error or std::bad_alloc from from_buffer arrives as a
    // QIRNO_Exception with its message), or when this resource was destroyed
    // before the load completed (it is then not filled). An empty callback
    // is not called.
    virtual QIRNO_Resource& from_file_async(const std::string& file,
                                            const std::optional<std::string>& sha1 = std::nullopt,
                                            QIRNO_LoadCallback callback = {});

    // Adds one reference. Returns this resource.
    QIRNO_Resource& ref();
    // Gives one reference back; true when that dropped the count to 0 and
    // destroyed the resource. The count may go below 0; a resource destroyed
    // once (by free, destroy or its manager) is never destroyed again, even
    // when ref() brings its count back up and free() down to 0.
    bool free();
    // Runs the destroy actions, then leaves the manager that stores it.
    void destroy() override;

    double reference_count() const { return counter_; }
    // The manager that stores this resource, or null.
    std::shared_ptr<QIRNO_ResourceManager> manager() const { return manager_.lock(); }
    // True once destroy has run.
    bool is_destroyed() const { return destroyed_; }

private:
    friend class QIRNO_ResourceManager;

    // Back-reference that owns nothing; set by the manager that stores this
    // resource under `managerKey_`.
    std::weak_ptr<QIRNO_ResourceManager> manager_;
    std::string managerKey_;
    double counter_ = 1;
    bool destroyed_ = false;
};
