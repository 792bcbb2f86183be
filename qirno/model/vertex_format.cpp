/*
 * Turns a set of attribute flags into an engine vertex format and shares it between equal sets.
 * Both constructors fill in the flags first and then look up their hash in a cache kept in the
 * model state; a miss builds the engine format and stores it under that hash. The hash, the byte
 * size and the build all read the same eight flags, so a new attribute has to be added to each of
 * them.
 */
#include "qirno/model/vertex_format.hpp"

#include "qirno/model/model_state.hpp"

namespace {

// The engine lays elements out in the order of these calls, so moving one changes where the later
// attributes lie in a vertex. Begin and end enclose one definition at a time.
gm::VertexFormat build_engine_format(const QIRNO_VertexFormat& f) {
    gm::vertex_format_begin();
    if (f.Vertices)
        gm::vertex_format_add_position_3d();
    if (f.Normals)
        gm::vertex_format_add_normal();
    if (f.TextureCoords)
        gm::vertex_format_add_texcoord();
    if (f.TextureCoords2)
        gm::vertex_format_add_texcoord();
    if (f.Colors)
        gm::vertex_format_add_colour();
    if (f.TangentW)
        gm::vertex_format_add_custom(gm::vertex_type_float4, gm::vertex_usage_texcoord);
    if (f.Bones) {
        // bone indices, then bone weights
        gm::vertex_format_add_custom(gm::vertex_type_float4, gm::vertex_usage_texcoord);
        gm::vertex_format_add_custom(gm::vertex_type_float4, gm::vertex_usage_texcoord);
    }
    if (f.Ids)
        gm::vertex_format_add_custom(gm::vertex_type_float1, gm::vertex_usage_texcoord);
    return gm::vertex_format_end();
}

} // namespace

QIRNO_VertexFormat::QIRNO_VertexFormat(const Record& record)
    : Vertices(record.Vertices.value_or(true)), Normals(record.Normals.value_or(false)),
      TextureCoords(record.TextureCoords.value_or(false)), TextureCoords2(record.TextureCoords2.value_or(false)),
      Colors(record.Colors.value_or(false)), TangentW(record.TangentW.value_or(false)),
      Bones(record.Bones.value_or(false)), Ids(record.Ids.value_or(false)) {
    inherit_(ClassRecord_);
    share_raw_();
}

QIRNO_VertexFormat::QIRNO_VertexFormat(bool vertices, bool normals, bool textureCoords, bool colors, bool tangentW,
                                       bool bones, bool ids)
    : Vertices(vertices), Normals(normals), TextureCoords(textureCoords), TextureCoords2(false), Colors(colors),
      TangentW(tangentW), Bones(bones), Ids(ids) {
    inherit_(ClassRecord_);
    share_raw_();
}

QIRNO_VertexFormat::Record QIRNO_VertexFormat::to_record() const {
    return Record{Vertices, Normals, TextureCoords, TextureCoords2, Colors, TangentW, Bones, Ids};
}

// Each flag has its own power of two, so different sets never collide: position, normal, first
// texture coordinate and TangentW give 1 + 2 + 4 + 32 = 39.
int QIRNO_VertexFormat::get_hash() const {
    return int(Vertices) + 2 * int(Normals) + 4 * int(TextureCoords) + 8 * int(TextureCoords2) + 16 * int(Colors) +
           32 * int(TangentW) + 64 * int(Bones) + 128 * int(Ids);
}

// For the flags of hash 39 this is 12 + 12 + 8 + 16 = 48 bytes.
int QIRNO_VertexFormat::get_byte_size() const {
    constexpr int f32 = 4;
    constexpr int u32 = 4;
    return (Vertices ? 3 * f32 : 0) + (Normals ? 3 * f32 : 0) + (TextureCoords ? 2 * f32 : 0) +
           (TextureCoords2 ? 2 * f32 : 0) + (Colors ? u32 : 0) + (TangentW ? 4 * f32 : 0) + (Bones ? 8 * f32 : 0) +
           (Ids ? f32 : 0);
}

// Reads the flags through get_hash(), so it must run after they are initialised. Changing a flag
// later does not update Raw.
void QIRNO_VertexFormat::share_raw_() {
    const int hash = get_hash();
    if (hash == 0)
        return;
    auto& formats = qirno::detail::model_state().vertexFormatRaw;
    // a caller may have deleted a cached format: its stale handle is replaced
    if (auto found = formats.find(hash); found != formats.end() && gm::vertex_format_exists(found->second)) {
        Raw = found->second;
        return;
    }
    Raw = build_engine_format(*this);
    formats.insert_or_assign(hash, Raw);
}
