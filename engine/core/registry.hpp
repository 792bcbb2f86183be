#pragma once

// The store behind each kind of engine handle: ids count up from 0 and are
// never reused, so a stale handle finds nothing instead of a newer resource.
// Main thread only.

#include "engine/core/error.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace gm::detail {

template <class T>
class Registry {
public:
    // kind names the resource in error messages ("buffer", "ds_map", ...).
    explicit Registry(const char* kind) : kind_(kind) {}

    std::int64_t add(T item) {
        std::int64_t id = next_++;
        items_.emplace(id, std::move(item));
        return id;
    }
    T* find(std::int64_t id) {
        auto it = items_.find(id);
        return it == items_.end() ? nullptr : &it->second;
    }
    // The item, or a gm::Error naming the function and the id.
    T& get(std::int64_t id, const char* function) {
        T* item = find(id);
        if (item == nullptr) {
            throw Error(std::string(function) + ": " + kind_ + " " + std::to_string(id) + " does not exist");
        }
        return *item;
    }
    bool erase(std::int64_t id) { return items_.erase(id) > 0; }

private:
    const char* kind_;
    std::int64_t next_ = 0;
    std::unordered_map<std::int64_t, T> items_;
};

} // namespace gm::detail
