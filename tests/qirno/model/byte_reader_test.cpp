// The streaming reader over sources that hand out their bytes in pieces of
// every size, through windows of every size: the same fields come out, and a
// read past the end is refused by name and offset.

#include "qirno/model/byte_reader.hpp"

#include "qirno/core/exception.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qirno::detail::ByteReader;

// Bytes handed out at most `piece` at a time, as a pipe or a slow file may.
class PieceSource : public qirno::detail::ByteSource {
public:
    PieceSource(const std::vector<std::uint8_t>& bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::size_t read(std::uint8_t* out, std::size_t count) override {
        const std::size_t n = std::min({count, piece_, bytes_.size() - at_});
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A short header, a block larger than every window, a string longer than the
// first window, and a last field.
struct Data {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> block;
    std::string text;

    Data() {
        bytes.push_back(7);
        put_u32(bytes, 0xA1B2C3D4u);
        block.resize(3 * ByteReader::first_window + 123);
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 37 + 11);
        bytes.insert(bytes.end(), block.begin(), block.end());
        text = std::string(ByteReader::first_window + 5, 'x') + "end";
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        put_u32(bytes, 42);
    }
};

TEST(ByteReaderStreaming, EveryPieceAndWindowSizeReadsTheSameFields) {
    const Data data;
    const struct {
        const char* label;
        std::size_t piece, window;
    } cases[] = {
        {"a byte at a time, window 1", 1, 1},
        {"a byte at a time, default window", 1, 64 * 1024},
        {"odd pieces, odd window", 7, 13},
        {"whole reads, window below the first", data.bytes.size(), 100},
        {"whole reads, default window", data.bytes.size(), 64 * 1024},
        {"whole reads, window above the data", data.bytes.size(), 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PieceSource source(data.bytes, c.piece);
        ByteReader reader(source, data.bytes.size(), c.window);
        EXPECT_EQ(reader.u8("first"), 7);
        EXPECT_EQ(reader.u32("second"), 0xA1B2C3D4u);
        const auto block = reader.take(data.block.size(), "block");
        ASSERT_EQ(block.size(), data.block.size());
        EXPECT_TRUE(std::equal(data.block.begin(), data.block.end(), block.data()));
        EXPECT_EQ(reader.string("text"), data.text);
        EXPECT_EQ(reader.u32("last"), 42u);
        EXPECT_EQ(reader.remaining(), 0u);
        try {
            reader.u8("past the end");
            ADD_FAILURE() << "a read past the end was not refused";
        } catch (const QIRNO_Exception& e) {
            EXPECT_NE(std::string(e.what()).find("past the end at byte " + std::to_string(data.bytes.size())),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(ByteReaderStreaming, ASourceEndingEarlyIsRefusedByName) {
    const Data data;
    // the source holds less than the reader was told: every field that reaches
    // past what is there is refused, whichever read finds the end
    for (const std::size_t cut : {std::size_t(3), std::size_t(5 + 100), data.bytes.size() - 2}) {
        SCOPED_TRACE(cut);
        const std::vector<std::uint8_t> shorter(data.bytes.begin(), data.bytes.begin() + cut);
        PieceSource source(shorter, 64);
        ByteReader reader(source, data.bytes.size());
        EXPECT_THROW(
            {
                reader.u8("first");
                reader.u32("second");
                reader.take(data.block.size(), "block");
                reader.string("text");
                reader.u32("last");
            },
            QIRNO_Exception);
    }
}

} // namespace
