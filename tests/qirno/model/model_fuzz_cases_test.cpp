// Inputs the model reader's fuzzer found worth keeping: the smallest it
// reached for each way a file can be refused, and one it accepted. Each must
// keep giving the same answer. Vertex format bytes other than 0 and 1 in the
// inputs found before such bytes were refused read as 1, so that the inputs
// still reach the fault they were kept for.

#include "model_fixtures.hpp"

#include "qirno/core/exception.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace qirno_test;

namespace {

// Turns each pair of hex digits into one byte: "5149" gives 0x51, then 0x49. The loop stops before
// a lone last digit, so "0a1" gives the single byte 10, and an empty string gives no bytes. A pair
// with no number in it makes std::stoi throw, which ends the whole test and not just its case.
std::vector<std::uint8_t> from_hex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// `label` serves only as the trace shown when an expectation fails, `hex` holds the whole file,
// and `message` is compared character by character with the exception's text, numbers and byte
// positions included. A refused case needs a non-empty message, since the empty one switches the
// test to the path that expects a model.
struct FuzzCase {
    const char* label;
    const char* hex;
    const char* message; // empty: the file is accepted
};

// Adjacent literals join into one string, so a long input may be split across lines. Positions in
// the messages count bytes from the start of the file: "7169726e6f0003" is 14 digits, so 7 bytes,
// and the read of the vertex format that should follow fails at byte 7.
const FuzzCase fuzz_cases[] = {
    {"accepted",
     "5149524e4f00030200000000010000000000000000656d70747900003700000000000000000000000000000000000052"
     "4e4f000302000000000000000000000000000000000001b2b9",
     ""},
    {"Invalid node count N: the tree holds N nodes",
     "5149524e4f00030200000000000000000000000000656d70747900003700000000000000000000000000000000000052"
     "4e4f000302000000000000000000000000000000000001b2b9",
     "Invalid node count 0: the tree holds 1 nodes!"},
    {"Invalid QIRNO major version N", "5149524e4f002d", "Invalid QIRNO major version 45!"},
    {"Invalid QIRNO minor version N", "5149524e4f000399", "Invalid QIRNO minor version 153!"},
    {"Invalid node count N, found as a bone index fault",
     "5149524e4f000301010001000101010100000000000001000007000000803f007f139cf98855000000c03f0000000000"
     "000000000000790000004040000000000000000000000000000000803f00002040000000000000000000000000000000"
     "00000000000200000000000000000000000000803f00000040000040803f0000004000004040010101000100000400ff"
     "4b0600400000a0600070410021c0410000884102000000736b696e00636c6f746800",
     "Invalid node count 2030043136: the tree holds 1 nodes!"},
    {"Invalid node count N, found as a material index fault",
     "7169726e6f00030101010001000101000000014002000000000000000000000000000000000000000000000000800000"
     "000000005149524e0000000000000000000000000000000000000000000000000000000000a7",
     "Invalid node count 0: the tree holds 1 nodes!"},
    {"Invalid mesh count N", "5149524e4f00030208000000", "Invalid mesh count 8: the data holds at most 0!"},
    {"Invalid mesh index N in node \"\"",
     "5149524e4f000302000000000000000000000000000000000000c0000171c0005149524e4f08030001010100803f0000"
     "00630001000002000000010000000300cac2",
     "Invalid mesh index 1 in node \"\": the model has 0 meshes!"},
    {"Invalid node child count N",
     "5149524e4f00030001010100000000020000000100000003000000181f262d343b424950575e656c737a81888f969da4"
     "abb2b9c0c7ced5dce3eaf1f8ff060d141b222930363e45e34c535a61686f767d848b9299a0a7aeb5bcc3cad1d8dfe6ed"
     "f4fb020910171e2c333a41484f565d646bbfc6cdd4dbe2e9f0f7fe050c13000000000000000000000000000000000000"
     "00ffffffffffffff0e00000000000000000000000000007200000106000000000002000000",
     "Invalid node child count 2: the data holds at most 0!"},
    {"Invalid node mesh count N",
     "5149524e4f0003000101000001000000000000006d707900abb2b9c0c7ced5dce3eaf1f8ff060d141b222910373e454c"
     "535a61686f400000000000000000000000010000000100000000000000656d70747900005149524e4f51490040400000"
     "000000000000000000524e4f00000100010000",
     "Invalid node mesh count 65536: the data holds at most 0!"},
    {"Invalid primitive type N",
     "5149524e4f00030202000000010000007169726e6f000301010100010000020000000100000000800000010001000000"
     "c0000040c00000803f004084010101110000010a00181f262d353b424950575e656c737a81888f969da4ab000a110101"
     "c0c7",
     "Invalid primitive type 49152!"},
    {"Invalid vertex count N", "5149524e4f00030000000001000000010000000000048201c10071",
     "Invalid vertex count 1895874817: the data holds 0 vertices of 4 bytes!"},
    {"Unexpected end of data reading vertex format at byte N", "7169726e6f0003",
     "Unexpected end of data reading vertex format at byte 7!"},
    {"Unexpected end of data reading transform at byte N", "5149524e4f000302000000001f00000201006c6f746800",
     "Unexpected end of data reading transform at byte 23!"},
    {"Unexpected end of data reading node name at byte N", "5149524e4f0003020000000071087180",
     "Unexpected end of data reading node name at byte 16!"},
    {"Unexpected end of data reading node index at byte N",
     "7169726e6f0003010101000100000000000000f154f8ff061b22dacfc8c1454c535a687d840800",
     "Unexpected end of data reading node index at byte 39!"},
    {"Unexpected end of data reading node count at byte N", "5149524e4f00030200000000",
     "Unexpected end of data reading node count at byte 12!"},
    {"Invalid vertex format flag N at byte N",
     "5149524e4f00030001ffff00000000020000000100000003000000181f262d343b424950575e656c737a81888f969da4"
     "abb2b9c0c7ced5dce3eaf1f8ff060d141b222930363e45e34c535a61686f767d848b9299a0a7aeb5bcc3cad1d8dfe6ed"
     "f4fb020910171e2c333a41484f565d646bbfc6cdd4dbe2e9f0f7fe050c13000000000000000000000000000000000000"
     "00ffffffffffffff0e00000000000000000000000000007200000106000000000002000000",
     "Invalid vertex format flag 255 at byte 9: a flag is 0 or 1!"},
};

} // namespace

TEST(ModelFuzzCases, KeepTheirAnswers) {
    for (const auto& c : fuzz_cases) {
        SCOPED_TRACE(c.label);
        const auto bytes = from_hex(c.hex);
        // A fresh probe for each case, made before the read, so that buffers left from an earlier
        // case do not count against this one.
        const VertexBufferProbe probe;
        if (std::string(c.message).empty()) {
            // accepted: it writes back, and what it writes reads and writes the same
            const auto model = read_model(bytes);
            // The first output is compared with the second and not with the input, so an accepted
            // file may differ from the form the writer gives it. What must hold is that another
            // trip through reader and writer changes nothing.
            const auto written = write_model(*model);
            EXPECT_EQ(write_model(*read_model(written)), written);
            model->destroy();
        } else {
            try {
                read_model(bytes);
                // Reached only when the read returns. ADD_FAILURE does not leave the function, so
                // the remaining cases still run.
                ADD_FAILURE() << "no error";
            } catch (const QIRNO_Exception& error) {
                // The whole text is compared, so reordering the reader's checks can fail a case
                // whose file is still refused: another fault may then be reported first.
                EXPECT_EQ(error.Message, c.message);
            }
            // Meshes stand before nodes in a file, so a node fault can come after vertex data has
            // been read. The count is taken once the exception has left the reader, and whatever
            // the read had made must be gone by then.
            EXPECT_EQ(probe.live_since(), 0);
        }
    }
}
