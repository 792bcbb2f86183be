/*
 * Builds vertex formats from positional flags or from a Record and checks what is derived from
 * them: the hash, the bytes per vertex and the engine format in Raw. The hash and size are each a
 * sum over the flags that are set, and the same flags lead to the same engine format whichever
 * constructor was used. The engine's own layout is read back as well, so that the size computed
 * here cannot drift from the stride the engine uses.
 */
#include "qirno/model/vertex_format.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Record = QIRNO_VertexFormat::Record;

// `make` builds the format only when it is called, so construction happens inside the loop, under
// the trace of its own case.
struct FormatCase {
    const char* label;
    std::function<QIRNO_VertexFormat()> make;
    int hash;
    int bytes;
};

TEST(VertexFormat, HashAndByteSizeFollowTheFlags) {
    // The sizes add up from the parts: positions 12, normals 12, each pair of texture coordinates
    // 8, colour 4, TangentW 16, Bones 32 and Ids 4. The default static format is thus 12 + 12 + 8
    // + 16 = 48, and with every flag set the sum is 96.
    const std::vector<FormatCase> cases = {
        {"no arguments: positions only", [] { return QIRNO_VertexFormat(); }, 1, 12},
        {"default static", [] { return QIRNO_VertexFormat(true, true, true, false, true); }, 39, 48},
        {"default animated", [] { return QIRNO_VertexFormat(true, true, true, false, true, true); }, 103, 80},
        {"default batched", [] { return QIRNO_VertexFormat(true, true, true, false, true, false, true); }, 167, 52},
        {"lightmapped: only a record sets TextureCoords2",
         [] {
             Record r;
             r.Normals = r.TextureCoords = r.TextureCoords2 = r.TangentW = true;
             return QIRNO_VertexFormat(r);
         },
         47, 56},
        {"sprites", [] { return QIRNO_VertexFormat(true, false, true, true); }, 21, 24},
        {"particles", [] { return QIRNO_VertexFormat(true, false, true); }, 5, 20},
        {"a record with only Colors",
         [] {
             // Vertices is left alone and still counts, as a new Record has it set: the hash is 1
             // + 16 = 17 and the size 12 + 4 = 16.
             Record r;
             r.Colors = true;
             return QIRNO_VertexFormat(r);
         },
         17, 16},
        {"a record's false Vertices is false",
         [] {
             Record r;
             r.Vertices = false;
             r.Normals = true;
             return QIRNO_VertexFormat(r);
         },
         2, 12},
        {"every flag",
         [] {
             Record r;
             r.Normals = r.TextureCoords = r.TextureCoords2 = r.Colors = r.TangentW = r.Bones = r.Ids = true;
             return QIRNO_VertexFormat(r);
         },
         255, 96},
        {"no flag", [] { return QIRNO_VertexFormat(false); }, 0, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QIRNO_VertexFormat format = c.make();
        EXPECT_EQ(format.get_hash(), c.hash);
        EXPECT_EQ(format.get_byte_size(), c.bytes);
        // With no flag there are no elements to describe, so Raw stays none and there is no layout
        // to look up.
        if (c.hash == 0) {
            EXPECT_TRUE(format.Raw.is_none());
            continue;
        }
        // Ends the test if the format is missing, because the next line dereferences its layout.
        ASSERT_TRUE(gm::vertex_format_exists(format.Raw));
        EXPECT_EQ(gm::vertex_format_get_layout(format.Raw)->stride, static_cast<std::size_t>(c.bytes));
    }
}

TEST(VertexFormat, IsALibraryClass) {
    const QIRNO_VertexFormat format;
    EXPECT_EQ(format.inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_VertexFormat"}));
}

TEST(VertexFormat, EqualFlagsShareOneEngineFormat) {
    const QIRNO_VertexFormat a(true, true, true, false, true);
    Record r;
    r.Normals = r.TextureCoords = r.TangentW = true;
    const QIRNO_VertexFormat b(r);
    // A format turned into a record and back keeps its flags, and so finds the same engine format
    // again.
    const QIRNO_VertexFormat fromExisting(a.to_record());
    const QIRNO_VertexFormat other(true, true);
    EXPECT_EQ(a.Raw, b.Raw);
    EXPECT_EQ(a.Raw, fromExisting.Raw);
    EXPECT_EQ(fromExisting.get_hash(), a.get_hash());
    EXPECT_NE(a.Raw, other.Raw);
}

TEST(VertexFormat, EngineElementsInFlagOrder) {
    Record r;
    r.Normals = r.TextureCoords = r.TextureCoords2 = r.Colors = r.TangentW = r.Bones = r.Ids = true;
    const QIRNO_VertexFormat format(r);
    // The usage alone cannot tell the elements apart, since six of the nine are texture
    // coordinates to the engine. Their order and offsets do, and shaders depend on them.
    struct Element {
        int type, usage;
        std::size_t offset;
    };
    // Each offset is the one before plus that element's size: the colour at 40 takes 4 bytes, so
    // the next element starts at 44. Bones fills two elements of 16 bytes, at 60 and 76, and the
    // last float at 92 ends the vertex at 96.
    const std::vector<Element> expected = {
        {gm::vertex_type_float3, gm::vertex_usage_position, 0},
        {gm::vertex_type_float3, gm::vertex_usage_normal, 12},
        {gm::vertex_type_float2, gm::vertex_usage_texcoord, 24},
        {gm::vertex_type_float2, gm::vertex_usage_texcoord, 32},
        {gm::vertex_type_colour, gm::vertex_usage_colour, 40},
        {gm::vertex_type_float4, gm::vertex_usage_texcoord, 44},
        {gm::vertex_type_float4, gm::vertex_usage_texcoord, 60},
        {gm::vertex_type_float4, gm::vertex_usage_texcoord, 76},
        {gm::vertex_type_float1, gm::vertex_usage_texcoord, 92},
    };
    const auto layout = gm::vertex_format_get_layout(format.Raw);
    // Equal counts are required before the loop, which uses one index for both lists.
    ASSERT_EQ(layout->attributes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout->attributes[i].type, expected[i].type);
        EXPECT_EQ(layout->attributes[i].usage, expected[i].usage);
        EXPECT_EQ(layout->attributes[i].offset, expected[i].offset);
    }
}

} // namespace
