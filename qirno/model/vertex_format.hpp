#pragma once

// Which attributes every vertex of a mesh carries, and the engine vertex
// format for them.

#include "qirno/core/class.hpp"

#include "engine/gpu/vertex_format.hpp"

#include <optional>

// Eight attribute flags; their order is the bit order of the hash, the order
// of the engine format's elements and the order of the bytes of one vertex:
//
//   flag            bit  bytes  engine element
//   Vertices         0    12    3D position
//   Normals          1    12    normal
//   TextureCoords    2     8    texture coordinate
//   TextureCoords2   3     8    texture coordinate (a second one)
//   Colors           4     4    colour
//   TangentW         5    16    custom float4, texture-coordinate usage
//   Bones            6    32    two custom float4 (indices, then weights)
//   Ids              7     4    custom float1, texture-coordinate usage
//
// Formats with equal flags are the same format: they share one engine vertex
// format, built by the first of them and kept until the library's shutdown.
class QIRNO_VertexFormat : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_VertexFormat";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // The flags by name. An unset member takes the flag's default: true for
    // Vertices, false for the others. This is the only form that can set
    // TextureCoords2.
    struct Record {
        std::optional<bool> Vertices = std::nullopt;
        std::optional<bool> Normals = std::nullopt;
        std::optional<bool> TextureCoords = std::nullopt;
        std::optional<bool> TextureCoords2 = std::nullopt;
        std::optional<bool> Colors = std::nullopt;
        std::optional<bool> TangentW = std::nullopt;
        std::optional<bool> Bones = std::nullopt;
        std::optional<bool> Ids = std::nullopt;
    };

    explicit QIRNO_VertexFormat(const Record& record);
    // The positional form; TextureCoords2 is always false in it.
    explicit QIRNO_VertexFormat(bool vertices = true, bool normals = false, bool textureCoords = false,
                                bool colors = false, bool tangentW = false, bool bones = false, bool ids = false);

    // This format's flags as a record, to build another format with them.
    Record to_record() const;

    // Bit i set when flag i is set: 0 to 255.
    int get_hash() const;
    // Bytes per vertex: the sum of the set flags' sizes, 0 to 96.
    int get_byte_size() const;

    bool Vertices = true;
    bool Normals = false;
    bool TextureCoords = false;
    bool TextureCoords2 = false;
    bool Colors = false;
    bool TangentW = false;
    bool Bones = false;
    bool Ids = false;

    // The engine vertex format of these flags, shared by every format with
    // the same hash. A format with no flag set has no elements, which the
    // engine cannot describe: its Raw is none.
    gm::VertexFormat Raw;

private:
    void share_raw_();
};
