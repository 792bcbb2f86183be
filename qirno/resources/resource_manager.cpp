/*
 * Shares resources by string key through a map of counted entries. A load returns a stored entry
 * at once; otherwise it reads a material on the spot, or has a factory make an empty resource that
 * fills itself in the background. Each stored resource points back weakly to the manager and
 * remembers its key, so that one destroyed at count 0 takes its own entry out of the map.
 */
#include "qirno/resources/resource_manager.hpp"

#include "qirno/core/async.hpp"
#include "qirno/resources/material_file.hpp"
#include "qirno/resources/resource_factories.hpp"

#include "engine/core/files.hpp"

QIRNO_ResourceManager::QIRNO_ResourceManager() { inherit_(ClassRecord_); }

std::weak_ptr<QIRNO_ResourceManager> QIRNO_ResourceManager::self_() {
    std::weak_ptr<QIRNO_ResourceManager> self = weak_from_this();
    // resources and pending loads find their manager through this
    if (self.expired())
        throw QIRNO_Exception("A resource manager must be made with make_shared!");
    return self;
}

void QIRNO_ResourceManager::store_(const std::string& key, const std::shared_ptr<QIRNO_Resource>& resource) {
    const auto self = self_();
    // A new key gets an empty entry here, so the test below tells a first store from a
    // replacement.
    auto& entry = resources_[key];
    // the resource stored before no longer belongs here, so its own destroy
    // cannot take the new entry with it
    if (entry && entry != resource)
        entry->manager_.reset();
    entry = resource;
    resource->manager_ = self;
    resource->managerKey_ = key;
}

void QIRNO_ResourceManager::forget_(const std::string& key, const QIRNO_Resource& resource) {
    const auto it = resources_.find(key);
    // A resource can come here without an entry of its own, since load sets its back-reference
    // before storing it; another resource's entry must then stay.
    if (it != resources_.end() && it->second.get() == &resource)
        resources_.erase(it);
}

QIRNO_ResourceManager& QIRNO_ResourceManager::add(const std::string& key,
                                                  const std::shared_ptr<QIRNO_Resource>& resource) {
    // The back-reference to a manager that is gone reads as null, so its resources may be added
    // elsewhere. Testing before store_ means a refused add changes nothing.
    if (resource->manager() != nullptr)
        throw QIRNO_Exception("Resource is already added to a manager!");
    store_(key, resource);
    return *this;
}

bool QIRNO_ResourceManager::has(const std::string& key) const { return resources_.count(key) != 0; }

std::shared_ptr<QIRNO_Resource> QIRNO_ResourceManager::peek(const std::string& key) const {
    const auto it = resources_.find(key);
    return it == resources_.end() ? nullptr : it->second;
}

std::shared_ptr<QIRNO_Resource> QIRNO_ResourceManager::get(const std::string& key) {
    const auto it = resources_.find(key);
    if (it == resources_.end())
        throw QIRNO_Exception("Resource not found!");
    const std::shared_ptr<QIRNO_Resource> resource = it->second;
    // This count is separate from shared_ptr ownership: a resource made at 1 stands at 2 after one
    // get, and then takes two free calls to destroy.
    resource->ref();
    return resource;
}

std::shared_ptr<QIRNO_Resource>
QIRNO_ResourceManager::get_or_add(const std::string& key,
                                  const std::function<std::shared_ptr<QIRNO_Resource>()>& creator) {
    if (has(key))
        return get(key);
    auto resource = creator();
    add(key, resource);
    return resource;
}

std::shared_ptr<QIRNO_Resource> QIRNO_ResourceManager::load(const std::string& path,
                                                            const std::optional<std::string>& sha1,
                                                            QIRNO_LoadCallback callback) {
    // A stored path returns before sha1 is looked at, so the digest matters only to the load that
    // creates the entry.
    if (has(path))
        return get(path);

    const std::string extension = gm::filename_ext(path);
    if (extension == ".qimat") {
        auto material = qirno::detail::load_material_file(*this, path, sha1, callback);
        // A null result stores nothing, so a later load of the path tries the file again.
        if (material) {
            material->Path = path;
            store_(path, material);
            if (callback)
                callback(nullptr, QIRNO_LoadResult(material));
        }
        return material;
    }

    const auto* factory = qirno::detail::resource_factory_for(extension);
    if (factory == nullptr) {
        const QIRNO_Exception error("Invalid file extension '" + extension + "'!");
        if (callback)
            callback(&error, QIRNO_LoadResult());
        return nullptr;
    }

    // Held weakly, so a pending load does not keep the manager alive; the callback skips the count
    // once it is gone.
    const std::weak_ptr<QIRNO_ResourceManager> manager = self_();
    std::shared_ptr<QIRNO_Resource> resource = (*factory)();
    resource->manager_ = manager;
    resource->managerKey_ = path;
    // Counted before the call because a failed file check runs the callback inside
    // from_file_async: Loading goes 0, 1, 0 instead of dipping to -1.
    Loading += 1;
    resource->from_file_async(path, sha1,
                              [manager, callback](const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
                                  if (const auto self = manager.lock())
                                      self->Loading -= 1;
                                  if (callback)
                                      callback(error, result);
                              });
    // Reached after a failed file check too, so the path then stays taken until that resource is
    // freed.
    store_(path, resource);
    return resource;
}

QIRNO_ResourceManager& QIRNO_ResourceManager::free(const std::shared_ptr<QIRNO_Resource>& resource) {
    if (resource)
        resource->free();
    return *this;
}

QIRNO_ResourceManager& QIRNO_ResourceManager::free(const std::string& key) {
    const auto it = resources_.find(key);
    if (it != resources_.end()) {
        // held here, as free may erase the entry
        const std::shared_ptr<QIRNO_Resource> resource = it->second;
        resource->free();
    }
    return *this;
}

QIRNO_ResourceManager& QIRNO_ResourceManager::async_image_loaded_update(gm::DsMap asyncLoad) {
    qirno_async_image_loaded_update(asyncLoad);
    return *this;
}

QIRNO_ResourceManager& QIRNO_ResourceManager::async_save_load_update(gm::DsMap asyncLoad) {
    qirno_async_save_load_update(asyncLoad);
    return *this;
}

void QIRNO_ResourceManager::destroy() {
    QIRNO_Class::destroy();
    // taken out first, so no resource's destroy changes the map being walked
    auto resources = std::move(resources_);
    resources_.clear();
    for (auto& [key, resource] : resources) {
        // Without a back-reference the resource's destroy skips forget_. Outstanding references
        // are written off: a count of 3 becomes 0, and a late free only takes it to -1.
        resource->manager_.reset();
        resource->counter_ = 0;
        resource->destroy();
    }
}
