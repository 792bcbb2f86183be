#pragma once

#include "qirno/core/class.hpp"
#include "qirno/resources/resource.hpp"

#include "engine/core/ds.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The cache through which a game shares resources under a string key, as a
// rule the path of their file. `load` picks the class by the file's extension
// and counts the background loads in flight. An entry holds no reference of
// its own: a resource made for a caller carries the caller's one, every later
// hand-out adds one, and at 0 the resource destroys itself and leaves the
// cache. Made with std::make_shared.
class QIRNO_ResourceManager : public QIRNO_Class, public std::enable_shared_from_this<QIRNO_ResourceManager> {
public:
    static constexpr const char* ClassName_ = "QIRNO_ResourceManager";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    QIRNO_ResourceManager();

    // Loads started by `load` whose completion has not arrived yet.
    double Loading = 0;

    // Stores `resource` under `key`. A resource already in a manager throws
    // "Resource is already added to a manager!". A resource stored under the
    // key before is let go by this manager (it no longer belongs to it).
    QIRNO_ResourceManager& add(const std::string& key, const std::shared_ptr<QIRNO_Resource>& resource);
    bool has(const std::string& key) const;
    // The stored resource without a new reference, or null: for a reader
    // that checks what it would take before it takes it.
    std::shared_ptr<QIRNO_Resource> peek(const std::string& key) const;
    // The stored resource with one more reference; "Resource not found!" when
    // the key is not stored.
    std::shared_ptr<QIRNO_Resource> get(const std::string& key);
    // The stored resource with one more reference, or else the creator's new
    // resource, stored under the key with its own single reference.
    std::shared_ptr<QIRNO_Resource> get_or_add(const std::string& key,
                                               const std::function<std::shared_ptr<QIRNO_Resource>()>& creator);
    // A stored path: the resource with one more reference, and no callback,
    // whatever its state (loaded, loading or failed). Otherwise a new resource
    // of the class the extension names, stored under the path and loading; the
    // callback receives (null, resource) for models and animations, (null,
    // engine sprite) for images, and (error, nothing) when the file check
    // fails. An extension no class loads reports "Invalid file extension
    // '<ext>'!" to the callback and returns null.
    std::shared_ptr<QIRNO_Resource> load(const std::string& path, const std::optional<std::string>& sha1 = std::nullopt,
                                         QIRNO_LoadCallback callback = {});
    // Gives back one reference of the resource, or of the one stored under the
    // key; an unknown key does nothing.
    QIRNO_ResourceManager& free(const std::shared_ptr<QIRNO_Resource>& resource);
    QIRNO_ResourceManager& free(const std::string& key);

    // The engine's Async Image Loaded and Async Save/Load events, forwarded.
    QIRNO_ResourceManager& async_image_loaded_update(gm::DsMap asyncLoad);
    QIRNO_ResourceManager& async_save_load_update(gm::DsMap asyncLoad);

    // Destroys every stored resource once, whatever its count, and empties
    // the cache.
    void destroy() override;

    std::size_t size() const { return resources_.size(); }

private:
    friend class QIRNO_Resource;

    // Drops the entry under `key` when it still is `resource`'s.
    void forget_(const std::string& key, const QIRNO_Resource& resource);
    void store_(const std::string& key, const std::shared_ptr<QIRNO_Resource>& resource);
    std::weak_ptr<QIRNO_ResourceManager> self_();

    std::map<std::string, std::shared_ptr<QIRNO_Resource>> resources_;
};
