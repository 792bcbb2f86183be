/*
 * Backs the resource tests with a one-byte resource, a callback recorder, control over background
 * loads and a temporary folder. Loads finish in the background and reach the library only as
 * events, so tests pump them before checking results, and the folder does the same before it is
 * deleted.
 */
#include "resource_fixtures.hpp"

#include "qirno/core/async.hpp"
#include "qirno/core/core_state.hpp"

#include "engine/core/async.hpp"
#include "engine/core/core_state.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/image_codec.hpp"
#include "support/id_probe.hpp"

#include <fstream>
#include <random>

namespace qirno_test {

QIRNO_Resource& ByteResource::from_buffer(gm::Buffer buffer) {
    // Counted before either failure can be thrown, so refused reads count too; Value and IsLoaded
    // change only once both checks have passed.
    ++Reads;
    if (Fault)
        Fault();
    if (Refuse)
        throw QIRNO_Exception("Bytes refused!");
    Value = static_cast<int>(gm::buffer_read(buffer, gm::buffer_u8));
    IsLoaded = true;
    return *this;
}

QIRNO_Resource& ByteResource::to_buffer(gm::Buffer buffer) {
    gm::buffer_write(buffer, gm::buffer_u8, Value);
    return *this;
}

QIRNO_LoadCallback recorder(std::vector<Call>& calls) {
    // Holds `calls` by reference, so the vector must outlive the load. The message is copied out,
    // as the error pointer need not stay valid after the call.
    return [&calls](const QIRNO_Exception* error, const QIRNO_LoadResult& result) {
        calls.push_back({error ? std::optional<std::string>(error->Message) : std::nullopt, result});
    };
}

void pump_async_loads() {
    // Waiting comes first, so that loads still running have their events ready to deliver.
    gm::async_wait_idle();
    gm::async_deliver([](gm::DsMap asyncLoad) { qirno_async_save_load_update(asyncLoad); });
}

void fail_pending_loads() {
    // The ids are copied first because handling an event can remove its request from the map being
    // walked.
    std::vector<std::int64_t> ids;
    for (const auto& [id, request] : qirno::detail::core_state().qirnoAsyncCallback) ids.push_back(id);
    for (const auto id : ids) {
        const gm::DsMap event = gm::ds_map_create();
        gm::ds_map_set(event, "id", gm::Value(static_cast<double>(id)));
        gm::ds_map_set(event, "status", gm::Value(false));
        qirno_async_save_load_update(event);
        gm::ds_map_destroy(event);
    }
    // the engine's own events for them now name no request
    pump_async_loads();
}

BufferProbe::BufferProbe() : before_(gm::detail::core_state().buffers.ids()) {}

int BufferProbe::live_since() const { return count_new_ids(before_, gm::detail::core_state().buffers.ids()); }

TempFolder::TempFolder() {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() / ("qirno_resources_" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
}

TempFolder::~TempFolder() {
    // Unfinished loads may still be using files in the folder, so they are settled before it is
    // removed.
    pump_async_loads();
    // Passing an error code keeps remove_all from throwing file system errors out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string TempFolder::path(const std::string& name) const { return (folder_ / name).string(); }

std::string TempFolder::write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string file = path(name);
    // Binary mode stops Windows from turning a byte 10 into 13, 10.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempFolder::write_png(const std::string& name) const {
    const std::string file = path(name);
    // Two pixels of four bytes each: 2 * 1 * 4 = 8.
    const std::uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    gm::detail::image_write_png(file, 2, 1, pixels);
    return file;
}

} // namespace qirno_test
