#include "demo/actors/animation_loads.hpp"

#include <utility>

#include "demo/actors/actor_links.hpp"
#include "demo/data_file.hpp"
#include "demo/library_helpers.hpp"

namespace demo {

std::shared_ptr<QIRNO_Animation> load_animation(const char* path, QIRNO_LoadCallback callback) {
    return std::dynamic_pointer_cast<QIRNO_Animation>(
        actor_links::resource_manager().load(data_file(path), std::nullopt, std::move(callback)));
}

std::shared_ptr<QIRNO_Animation> loaded_animation(const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
    return loaded_as<QIRNO_Animation>(error, result);
}

} // namespace demo
