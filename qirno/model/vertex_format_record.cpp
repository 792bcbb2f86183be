/*
 * Saves and loads vertex formats as short runs of flag bytes, and keeps three ready-made formats
 * for common mesh kinds. Saving and loading go through the same eight-slot array, which fixes the
 * order of the bytes, and both leave out slot 3 for versions below 3. The buffer loader wraps the
 * bounded-reader version and then moves the buffer on by what was read. The ready-made formats
 * live in the model state and are rebuilt when their engine format is gone.
 */
#include "qirno/model/vertex_format_record.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/byte_reader.hpp"
#include "qirno/model/model_state.hpp"

namespace qirno::detail {

namespace {

// The flags in record order, with TextureCoords2 in fourth place.
struct FlagBytes {
    bool flags[8];
};

// The slot order must match the indices in format_of(), or a record would load with its flags
// exchanged.
FlagBytes flags_of(const QIRNO_VertexFormat& f) {
    return {{f.Vertices, f.Normals, f.TextureCoords, f.TextureCoords2, f.Colors, f.TangentW, f.Bones, f.Ids}};
}

std::shared_ptr<QIRNO_VertexFormat> format_of(const FlagBytes& b) {
    QIRNO_VertexFormat::Record record;
    record.Vertices = b.flags[0];
    record.Normals = b.flags[1];
    record.TextureCoords = b.flags[2];
    record.TextureCoords2 = b.flags[3];
    record.Colors = b.flags[4];
    record.TangentW = b.flags[5];
    record.Bones = b.flags[6];
    record.Ids = b.flags[7];
    return std::make_shared<QIRNO_VertexFormat>(record);
}

} // namespace

void qirno_vertex_format_save(const QIRNO_VertexFormat& format, gm::Buffer buffer, int version) {
    const FlagBytes bytes = flags_of(format);
    for (int i = 0; i < 8; ++i) {
        // Skipping moves the later flags forward by one byte without changing their slots: in a
        // version 2 record Colors is the fourth byte but still flags[4].
        if (i == 3 && version < 3)
            continue;
        gm::buffer_write(buffer, gm::buffer_bool, bytes.flags[i] ? 1.0 : 0.0);
    }
}

std::shared_ptr<QIRNO_VertexFormat> vertex_format_record_read(ByteReader& reader, int version) {
    // Zeroed at the start, so the slot an older record lacks loads as false.
    FlagBytes bytes{};
    for (int i = 0; i < 8; ++i) {
        if (i == 3 && version < 3)
            continue;
        // a flag the writer could not have written would not read back as it
        // stands, so it is refused rather than taken for true
        const std::size_t at = reader.position();
        const std::uint8_t flag = reader.u8("vertex format");
        if (flag > 1)
            throw QIRNO_Exception("Invalid vertex format flag " + std::to_string(flag) + " at byte " +
                                  std::to_string(at) + ": a flag is 0 or 1!");
        bytes.flags[i] = flag == 1;
    }
    return format_of(bytes);
}

std::shared_ptr<QIRNO_VertexFormat> qirno_vertex_format_load(gm::Buffer buffer, int version) {
    const auto bytes = gm::buffer_get_bytes(buffer);
    ByteReader reader(bytes.data(), bytes.size(), static_cast<std::size_t>(gm::buffer_tell(buffer)));
    auto format = vertex_format_record_read(reader, version);
    // Reached only when the whole record was read; if the read throws, this seek is not made.
    gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    return format;
}

// The null test comes first because the second half dereferences the format.
bool vertex_format_cache_stale(const std::shared_ptr<QIRNO_VertexFormat>& format) {
    return format == nullptr || !gm::vertex_format_exists(format->Raw);
}

// Returns a reference to the slot itself, whose content is replaced when the format is rebuilt;
// copy the pointer to hold on to one particular format.
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default() {
    return vertex_format_once(model_state().qirnoVFormatDefault, [] {
        return std::make_shared<QIRNO_VertexFormat>(true, true, true, false, true, false, false);
    });
}

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_animated() {
    return vertex_format_once(model_state().qirnoVFormatDefaultAnimated, [] {
        // Adds Bones to the static set: 39 + 64 = 103.
        return std::make_shared<QIRNO_VertexFormat>(true, true, true, false, true, true, false);
    });
}

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_batched() {
    return vertex_format_once(model_state().qirnoVFormatDefaultBatched, [] {
        // Adds Ids instead of Bones: 39 + 128 = 167.
        return std::make_shared<QIRNO_VertexFormat>(true, true, true, false, true, false, true);
    });
}

} // namespace qirno::detail
