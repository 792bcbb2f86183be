#pragma once

// Shared pieces of the resource tests: a resource of one byte, a fresh
// folder per test, and pumping the engine's background loads.

#include "qirno/resources/resource.hpp"

#include "engine/core/buffer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qirno_test {

// A resource whose bytes are one u8, `Value`.
class ByteResource : public QIRNO_Resource {
public:
    static constexpr const char* ClassName_ = "ByteResource";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Resource::ClassRecord_};
    ByteResource() { inherit_(ClassRecord_); }

    int Value = 0;
    // from_buffer throws QIRNO_Exception("Bytes refused!") when set.
    bool Refuse = false;
    // from_buffer calls it first when set, for failures of other kinds.
    std::function<void()> Fault;
    int Reads = 0;

    QIRNO_Resource& from_buffer(gm::Buffer buffer) override;
    QIRNO_Resource& to_buffer(gm::Buffer buffer) override;
};

// One callback call, as recorded.
struct Call {
    std::optional<std::string> error; // the message, or nothing on success
    QIRNO_LoadResult result;
};

// A callback that appends each call to `calls`.
QIRNO_LoadCallback recorder(std::vector<Call>& calls);

// Waits for every background load and delivers its event to the library.
void pump_async_loads();
// Delivers a failed Async Save/Load event for every pending buffer load.
void fail_pending_loads();

// Tells whether byte buffers leaked: ids are never reused, so a live id
// missing from the ones seen at construction is a buffer made since.
class BufferProbe {
public:
    BufferProbe();
    int live_since() const;

private:
    std::vector<std::int64_t> before_;
};

class TempFolder : public ::testing::Test {
protected:
    TempFolder();
    ~TempFolder() override;
    // The path of `name` inside the folder.
    std::string path(const std::string& name) const;
    // Writes `bytes` to `name` and returns its path.
    std::string write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    // A 2x1 PNG image, written to `name`; returns its path.
    std::string write_png(const std::string& name) const;

    std::filesystem::path folder_;
};

} // namespace qirno_test
