/*
 * Saves vertex formats as records of one byte per flag and loads them back, for versions 0 to 4.
 * The expected bytes come from ModelBytes, so the writer is checked against a second encoding and
 * not just against its own reader. Save and load share the buffer's position, so a test must seek
 * back to 0 between them, and both sides must be given the same version because the record's
 * length depends on it.
 */
#include "model_fixtures.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include <gtest/gtest.h>

using namespace qirno_test;
using namespace qirno::detail;

namespace {

// Sets one flag per bit of the hash, from 1 for Vertices up to 128 for Ids. Hash 39 is 1 + 2 + 4 +
// 32, so it sets Vertices, Normals, TextureCoords and TangentW.
std::shared_ptr<QIRNO_VertexFormat> format_with_hash(int hash) {
    QIRNO_VertexFormat::Record record;
    record.Vertices = (hash & 1) != 0;
    record.Normals = (hash & 2) != 0;
    record.TextureCoords = (hash & 4) != 0;
    record.TextureCoords2 = (hash & 8) != 0;
    record.Colors = (hash & 16) != 0;
    record.TangentW = (hash & 32) != 0;
    record.Bones = (hash & 64) != 0;
    record.Ids = (hash & 128) != 0;
    return std::make_shared<QIRNO_VertexFormat>(record);
}

} // namespace

TEST(VertexFormatRecord, RecordsOfEveryVersion) {
    struct Case {
        const char* label;
        int hash;
        int bytes;
    };
    // Sizes are bytes per vertex, not of the record. From 39 to 103 the Bones flag adds 32 bytes,
    // 48 to 80, and from 39 to 167 the Ids flag adds 4, giving 52.
    const Case cases[] = {
        {"default", 39, 48}, {"animated", 103, 80},   {"batched", 167, 52}, {"lightmapped", 47, 56},
        {"sprite", 21, 24},  {"debug lines", 17, 16}, {"particle", 5, 20},  {"batched particle", 133, 24},
        {"no flag", 0, 0},   {"every flag", 255, 96},
    };
    for (const auto& c : cases) {
        for (int version = 0; version <= 4; ++version) {
            SCOPED_TRACE(std::string(c.label) + ", version " + std::to_string(version));
            const auto format = format_with_hash(c.hash);
            EXPECT_EQ(format->get_hash(), c.hash);
            EXPECT_EQ(format->get_byte_size(), c.bytes);

            const gm::Buffer buffer = gm::buffer_create(1, gm::buffer_grow, 1);
            qirno_vertex_format_save(*format, buffer, version);
            EXPECT_EQ(written_bytes(buffer), ModelBytes().format_record(c.hash, version).bytes());
            // Eight flags take eight bytes from version 3 on. Earlier records leave one out and
            // take seven, whichever flags are set.
            EXPECT_EQ(gm::buffer_tell(buffer), version >= 3 ? 8 : 7);

            // Back to the start of the record for the read. Below version 3 the bit of value 8 is
            // lost on the way, so 47 comes back as 39 and 255 as 247, while hashes without that
            // bit return unchanged.
            gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
            const auto loaded = qirno_vertex_format_load(buffer, version);
            EXPECT_EQ(gm::buffer_tell(buffer), version >= 3 ? 8 : 7);
            // before version 3 the record has no byte for the second texture coordinates
            EXPECT_EQ(loaded->get_hash(), version >= 3 ? c.hash : c.hash & ~8);
            gm::buffer_delete(buffer);
        }
    }
}

TEST(VertexFormatRecord, DefaultVersionIsFour) {
    const gm::Buffer buffer = gm::buffer_create(1, gm::buffer_grow, 1);
    qirno_vertex_format_save(*format_with_hash(47), buffer);
    EXPECT_EQ(gm::buffer_tell(buffer), 8);
    gm::buffer_seek(buffer, gm::buffer_seek_start, 0);
    EXPECT_EQ(qirno_vertex_format_load(buffer)->get_hash(), 47);
    gm::buffer_delete(buffer);
}

TEST(VertexFormatRecord, LoadedRecordsShareTheEngineFormat) {
    // Two equal records in a row: the second load starts where the first stopped. Each gives its
    // own object, but both refer to one engine format.
    const gm::Buffer buffer = buffer_of(ModelBytes().format_record(103, 4).format_record(103, 4).bytes());
    const auto first = qirno_vertex_format_load(buffer);
    const auto second = qirno_vertex_format_load(buffer);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->get_hash(), second->get_hash());
    EXPECT_EQ(first->Raw, second->Raw);
    gm::buffer_delete(buffer);
}

TEST(VertexFormatRecord, ShortRecordThrows) {
    // Seven bytes would make a whole record before version 3, but version 4 needs an eighth.
    const gm::Buffer buffer = buffer_of({1, 1, 1, 0, 0, 1, 0});
    EXPECT_THROW(qirno_vertex_format_load(buffer, 4), QIRNO_Exception);
    gm::buffer_delete(buffer);
}

TEST(VertexFormatRecord, DefaultFormats) {
    struct Case {
        const char* label;
        const std::shared_ptr<QIRNO_VertexFormat>& (*get)();
        int hash;
        int bytes;
    };
    const Case cases[] = {{"default", qirno_vformat_default, 39, 48},
                          {"animated", qirno_vformat_default_animated, 103, 80},
                          {"batched", qirno_vformat_default_batched, 167, 52}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Two calls must give the same pointer, so code may compare default formats by identity.
        EXPECT_EQ(c.get(), c.get());
        EXPECT_EQ(c.get()->get_hash(), c.hash);
        EXPECT_EQ(c.get()->get_byte_size(), c.bytes);
    }
    EXPECT_NE(qirno_vformat_default(), qirno_vformat_default_animated());
    EXPECT_NE(qirno_vformat_default(), qirno_vformat_default_batched());
}
