#pragma once

#include "qirno/model/vertex_format.hpp"

#include "engine/core/buffer.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qirno::detail {

class ByteReader;

// The vertex-format record of model files: one byte per flag, 1 or 0, in
// flag order; the TextureCoords2 byte exists from version 3 on, so a record
// is 7 bytes before version 3 and 8 from it. The version is the model file's
// minor version.
constexpr int vertex_format_record_version_default = 4;
constexpr std::size_t vertex_format_record_size(int version) { return version >= 3 ? 8 : 7; }

// Writes the record of `format` at the buffer's position and advances it.
void qirno_vertex_format_save(const QIRNO_VertexFormat& format, gm::Buffer buffer,
                              int version = vertex_format_record_version_default);
// Reads a record at the buffer's position, advances past it and returns a new
// format with those flags (sharing the engine format of equal flags). A record
// cut short by the end of the buffer, or a flag byte other than 0 and 1,
// throws a QIRNO_Exception.
std::shared_ptr<QIRNO_VertexFormat> qirno_vertex_format_load(gm::Buffer buffer,
                                                             int version = vertex_format_record_version_default);

// The same record through a bounded reader, for the model reader.
std::shared_ptr<QIRNO_VertexFormat> vertex_format_record_read(ByteReader& reader, int version);

// The shared default formats, each created on its first call and kept until
// shutdown: static meshes (hash 39), skinned meshes (103) and meshes copied
// into dynamic batches (167).
// True when a cached shared format must be made (again): none yet, or its
// engine format was deleted by a caller since it was made.
bool vertex_format_cache_stale(const std::shared_ptr<QIRNO_VertexFormat>& format);

// A shared format that a folder's state keeps in `slot`: made by build() on
// its first use, and again whenever the cached one is stale.
template <class Build>
const std::shared_ptr<QIRNO_VertexFormat>& vertex_format_once(std::shared_ptr<QIRNO_VertexFormat>& slot,
                                                              Build&& build) {
    if (vertex_format_cache_stale(slot))
        slot = build();
    return slot;
}

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default();
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_animated();
const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_default_batched();

} // namespace qirno::detail

// The shared format of skinned meshes, for a game's own programs.
inline const std::shared_ptr<QIRNO_VertexFormat>& qirno_builtin_vformat_animated() {
    return qirno::detail::qirno_vformat_default_animated();
}
