// Feeds arbitrary bytes to the model reader. A file the reader accepts must
// also survive the rest of a model's life: writing it, reading that back and
// writing again gives the same bytes, and cloning and destroying are sound.

#include "qirno/core/exception.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/buffer.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

gm::Buffer buffer_of(const std::uint8_t* data, std::size_t size) {
    const gm::Buffer buffer = gm::buffer_create(static_cast<std::int64_t>(size), gm::buffer_fixed, 1);
    if (size > 0)
        std::memcpy(gm::buffer_get_address(buffer), data, size);
    return buffer;
}

std::vector<std::uint8_t> write(QIRNO_Model& model) {
    const gm::Buffer buffer = gm::buffer_create(1, gm::buffer_grow, 1);
    model.to_buffer(buffer);
    const auto bytes = gm::buffer_get_bytes(buffer);
    std::vector<std::uint8_t> written(bytes.begin(), bytes.begin() + gm::buffer_tell(buffer));
    gm::buffer_delete(buffer);
    return written;
}

std::shared_ptr<QIRNO_Model> read(const std::uint8_t* data, std::size_t size) {
    const gm::Buffer buffer = buffer_of(data, size);
    auto model = std::make_shared<QIRNO_Model>();
    try {
        model->from_buffer(buffer);
    } catch (const QIRNO_Exception&) {
        model = nullptr;
    }
    gm::buffer_delete(buffer);
    return model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto model = read(data, size);
    if (model == nullptr)
        return 0;
    // the writer refuses only what the reader never yields
    const auto first = write(*model);
    const auto again = read(first.data(), first.size());
    if (again == nullptr)
        std::abort();
    if (write(*again) != first)
        std::abort();
    const auto clone = model->clone();
    clone->destroy();
    again->destroy();
    model->destroy();
    return 0;
}
