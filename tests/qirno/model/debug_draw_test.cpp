/*
 * Checks the vertex format and the vertex buffer used for debug drawing. The format is one shared
 * object, and formats built separately with the same attributes must get the same engine handle.
 * The buffer is reached through the model state after startup and is filled again for every draw.
 */
#include "qirno/model/debug_draw.hpp"
#include "qirno/model/model_state.hpp"
#include "qirno/startup.hpp"

#include <gtest/gtest.h>

namespace {

using namespace qirno::detail;

TEST(DebugVertexFormat, PositionsAndColoursSharedWithEveryLikeFormat) {
    const auto& format = qirno_vformat_debug();
    // Equal pointers mean that the object is created once and then handed out again.
    EXPECT_EQ(format.get(), qirno_vformat_debug().get());
    EXPECT_EQ(format->get_hash(), 17);
    // A position of three 4-byte floats and a 4-byte colour make 16 bytes, which the engine's
    // stride must match.
    EXPECT_EQ(format->get_byte_size(), 16);
    EXPECT_TRUE(format->Vertices);
    EXPECT_TRUE(format->Colors);

    const QIRNO_VertexFormat positional(true, false, false, true);
    QIRNO_VertexFormat::Record record;
    record.Colors = true;
    const QIRNO_VertexFormat byRecord(record);
    EXPECT_EQ(positional.Raw, format->Raw);
    EXPECT_EQ(byRecord.Raw, format->Raw);
    EXPECT_EQ(gm::vertex_format_get_layout(format->Raw)->stride, 16u);
}

// Writes two vertices per line, first for three lines and then for one. The second count must be 2
// and not 6 + 2 = 8, which shows that vertex_begin drops the earlier contents.
TEST(DebugVertexFormat, EachDrawRebuildsTheBufferFromItsStart) {
    qirno_startup();
    const gm::VertexBuffer vb = model_state().qirnoVBufferDebug;
    const gm::VertexFormat raw = qirno_vformat_debug()->Raw;
    for (const int lines : {3, 1}) {
        SCOPED_TRACE(lines);
        gm::vertex_begin(vb, raw);
        for (int i = 0; i < 2 * lines; ++i) {
            gm::vertex_position_3d(vb, i, 0, 0);
            gm::vertex_colour(vb, 255, 1);
        }
        gm::vertex_end(vb);
        EXPECT_EQ(gm::vertex_get_number(vb), 2 * lines);
    }
}

} // namespace
