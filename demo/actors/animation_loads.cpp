/*
 * Starts animation loads through the shared resource manager and wraps the caller's callback, so
 * that a failure is reported before the callback sees it.
 */
#include "demo/actors/animation_loads.hpp"

#include <string>
#include <utility>

#include "demo/shared/library_helpers.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

std::shared_ptr<QIRNO_Animation> load_animation(const char* path, QIRNO_LoadCallback callback) {
    // The path is copied into a string because the load may end after the caller's pointer has
    // gone.
    auto reported = [path = std::string(path), callback = std::move(callback)](const QIRNO_Exception* error,
                                                                               const QIRNO_LoadResult& result) {
        if (error != nullptr)
            report_missing(path, *error);
        if (callback)
            callback(error, result);
    };
    return std::dynamic_pointer_cast<QIRNO_Animation>(
        run_resource_manager().load(gm::data_file(path), std::nullopt, std::move(reported)));
}

std::shared_ptr<QIRNO_Animation> loaded_animation(const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
    return loaded_as<QIRNO_Animation>(error, result);
}

} // namespace demo
