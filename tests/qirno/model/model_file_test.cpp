/*
 * Checks that QIRNO models are read correctly from bytes, that malformed input is refused, and
 * that models are written back unchanged. The tests build a file image in memory, pass it to
 * from_buffer directly or through read_model, and compare the resulting fields, the exception
 * message or the bytes from write_model; one goes through a file on disk. Version tests share a
 * table of minor versions, and fault tests run tables of small changes to a sound file or model.
 * Where leaks matter, a VertexBufferProbe is made before the read, so that buffers left behind by
 * a failed load show up.
 */
#include "model_fixtures.hpp"
#include "support/fresh_library.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

using namespace qirno_test;

namespace {

// One readable file layout: the minor version to build and whether it carries the older header.
// SCOPED_TRACE prints the label when a check inside the loop fails.
struct VersionCase {
    const char* label;
    int minor;
    bool legacy;
};

// Minors 0 to 4 are the accepted range; the header tests show 5 being refused. The legacy entry
// keeps minor 0 because such a file has the minor-0 records after its header and reads back as
// VersionMinor 0.
const VersionCase version_cases[] = {
    {"minor 0", 0, false}, {"minor 1", 1, false}, {"minor 2", 2, false},
    {"minor 3", 3, false}, {"minor 4", 4, false}, {"legacy header", 0, true},
};

// Turns the outcome of a read into a string that tables of cases can compare. The model from a
// successful read is dropped at once, so a caller can check afterwards that no vertex buffer
// stayed alive. An exception of another type passes through and fails the test.
std::string read_error(const std::vector<std::uint8_t>& bytes) {
    try {
        read_model(bytes);
    } catch (const QIRNO_Exception& error) {
        return error.Message;
    }
    return "(no error)";
}

} // namespace

// Reads the same model in each layout and expects the same result, except where a layout lacks a
// field. The expected numbers are the ones canonical_model writes, so the two must be changed
// together.
TEST(ModelFile, ReadsEveryVersion) {
    for (const auto& c : version_cases) {
        SCOPED_TRACE(c.label);
        const auto bytes = canonical_model(c.minor, c.legacy).bytes();
        const gm::Buffer buffer = buffer_of(bytes);
        auto model = std::make_shared<QIRNO_Model>();
        model->from_buffer(buffer);
        // The reader has to stop exactly at the end. A lower position would mean bytes left over,
        // for instance because a field of this minor was skipped.
        EXPECT_EQ(gm::buffer_tell(buffer), static_cast<std::int64_t>(bytes.size()));
        gm::buffer_delete(buffer);

        EXPECT_TRUE(model->IsLoaded);
        EXPECT_EQ(model->VersionMajor, 3);
        EXPECT_EQ(model->VersionMinor, c.minor);
        ASSERT_EQ(model->Meshes.size(), 2u);
        const auto& stat = *model->Meshes[0];
        const auto& skinned = *model->Meshes[1];
        // Before minor 2 a single format record stands ahead of the meshes, so even the skinned
        // mesh gets the static format. From minor 2 on the record sits in each mesh and the
        // model's own pointer stays null.
        if (c.minor < 2) {
            // one format object for the model and all its meshes
            ASSERT_NE(model->VertexFormat, nullptr);
            // The hash is a sum of flag bits: 39 is 1 + 2 + 4 + 32, and the skinned format's 103
            // is 39 + 64.
            EXPECT_EQ(model->VertexFormat->get_hash(), 39);
            EXPECT_EQ(stat.VertexFormat, model->VertexFormat);
            EXPECT_EQ(skinned.VertexFormat, model->VertexFormat);
        } else {
            EXPECT_EQ(model->VertexFormat, nullptr);
            EXPECT_EQ(stat.VertexFormat->get_hash(), 39);
            EXPECT_EQ(skinned.VertexFormat->get_hash(), 103);
        }
        // The fixture stores a primitive type from minor 2 on, so for older files the reader
        // itself has to supply the 4.
        EXPECT_EQ(stat.PrimitiveType, 4);
        EXPECT_EQ(stat.BboxMin.has_value(), c.minor >= 1);
        if (c.minor >= 1) {
            EXPECT_EQ(stat.BboxMin->Z, -3);
            EXPECT_EQ(stat.BboxMax->X, 1);
        }
        EXPECT_EQ(stat.MaterialIndex, 1);
        EXPECT_EQ(gm::vertex_get_number(stat.VertexBuffer), canonical_vertices_static);
        EXPECT_EQ(gm::vertex_get_number(skinned.VertexBuffer), canonical_vertices_skinned);
        // Meshes point back to their model through a weak pointer, which must lead to this very
        // object.
        for (const auto& mesh : model->Meshes) EXPECT_EQ(mesh->Model.lock(), model);

        EXPECT_EQ(model->NodeCount, 4);
        const auto& root = model->RootNode;
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->Name, "root");
        ASSERT_EQ(root->Children.size(), 2u);
        const auto& body = root->Children[0];
        ASSERT_EQ(body->Children.size(), 1u);
        const auto& hand = body->Children[0];
        const auto& empty = root->Children[1];
        EXPECT_EQ(hand->Name, "hand");
        EXPECT_TRUE(hand->IsBone);
        EXPECT_EQ(hand->Index, 2);
        // node_head puts its last argument into the fifth of the eight transform floats, which is
        // the X of the dual part; hand was written with 1.5.
        EXPECT_EQ(hand->Transform.Dual.X, 1.5);
        EXPECT_EQ(hand->Meshes, std::vector<std::int64_t>{1});
        EXPECT_EQ(hand->Parent.lock(), body);
        EXPECT_EQ(body->Parent.lock(), root);
        EXPECT_TRUE(root->Parent.expired());
        // a node with meshes makes itself and its ancestors renderable
        EXPECT_TRUE(root->IsRenderable && body->IsRenderable && hand->IsRenderable);
        // This node lists no meshes and has no children, so nothing makes it renderable.
        EXPECT_FALSE(empty->IsRenderable);
        // The node record has no field for Visible, so a node that was read starts out visible.
        EXPECT_TRUE(empty->Visible);
        EXPECT_EQ(empty->Model.lock(), model);

        EXPECT_EQ(model->BoneCount, 2);
        ASSERT_EQ(model->offset_array().size(), 16u);
        // Each bone takes eight floats, so element 9 is float 1 of bone 1, where the fixture
        // stored 1 * 10 + 1 = 11.
        EXPECT_EQ(model->offset_array()[9], 11);
        EXPECT_EQ(model->MaterialCount, 2);
        EXPECT_EQ(model->MaterialNames, (std::vector<std::string>{"skin", "cloth"}));
        EXPECT_EQ(model->Materials.size(), 2u);
    }
}

// A model keeps the minor version it was read with and is written in that layout, so reading and
// writing must reproduce the input byte for byte.
TEST(ModelFile, WritesBackTheSameBytes) {
    for (const auto& c : version_cases) {
        // The writer produces the current header even for a model read from a legacy file, so
        // those bytes cannot match; the next test covers that case.
        if (c.legacy)
            continue;
        SCOPED_TRACE(c.label);
        const auto bytes = canonical_model(c.minor).bytes();
        EXPECT_EQ(write_model(*read_model(bytes)), bytes);
    }
}

TEST(ModelFile, LegacyFileWritesTheCurrentHeaderAtMinorZero) {
    const auto model = read_model(canonical_model(0, true).bytes());
    EXPECT_EQ(write_model(*model), canonical_model(0).bytes());
}

TEST(ModelFile, MinorThreeAndFourDifferOnlyInTheVersionByte) {
    auto three = canonical_model(3).bytes();
    const auto four = canonical_model(4).bytes();
    ASSERT_EQ(three.size(), four.size());
    // The header is five letters and a 0 byte, then the major version at byte 6 and the minor at
    // byte 7. Overwriting byte 7 should therefore make the two files equal.
    three[7] = 4;
    EXPECT_EQ(three, four);
}

// A header fault must leave both the model and the buffer in a known state: the model as it was
// before the call, the buffer positioned just after the field that was refused.
TEST(ModelFile, HeaderErrorsNameTheFaultAndChangeNothing) {
    struct Case {
        const char* label;
        ModelBytes bytes;
        std::string message;
        std::int64_t position; // just past the rejected field
    };
    // The positions follow from the layout: the string with its 0 byte ends at 6, the major
    // version at 7, the minor at 8 and the first format flag at 9. "QIANIM" is one letter longer
    // and ends at 7. A string without a 0 byte consumes nothing, hence position 0.
    const Case cases[] = {
        {"other letter case", ModelBytes().str("Qirno").u8(3).u8(4), "Buffer does not contain a QIRNO!", 6},
        {"other string", ModelBytes().str("QIANIM").u8(3).u8(4), "Buffer does not contain a QIRNO!", 7},
        {"no terminated string", ModelBytes().u8('Q').u8('I').u8('R').u8('N').u8('O'),
         "Buffer does not contain a QIRNO!", 0},
        {"text without a 0 byte", ModelBytes().u8('{').u8('}'), "Buffer does not contain a QIRNO!", 0},
        {"empty buffer", ModelBytes(), "Buffer does not contain a QIRNO!", 0},
        {"major 2", ModelBytes().header(4, 2), "Invalid QIRNO major version 2!", 7},
        {"legacy major 4", ModelBytes().legacy_header(4), "Invalid QIRNO major version 4!", 7},
        {"minor 5", ModelBytes().header(5), "Invalid QIRNO minor version 5!", 8},
        {"minor 0 header cut short", ModelBytes().header(0).u8(1), "Unexpected end of data reading vertex format", 9},
        {"minor 0 vertex format flag byte 7", ModelBytes().header(0).u8(7),
         "Invalid vertex format flag 7 at byte 8: a flag is 0 or 1!", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // an already-loaded model keeps its versions: a later save still
        // writes a file that reads
        const auto model = read_model(canonical_model(2).bytes());
        const auto before = write_model(*model);
        const gm::Buffer buffer = buffer_of(c.bytes.bytes());
        try {
            model->from_buffer(buffer);
            ADD_FAILURE() << "no error";
        } catch (const QIRNO_Exception& error) {
            // rfind with start 0 looks for a match at the very beginning, so this is a prefix
            // test: the expected text may leave out the end of a longer message.
            EXPECT_EQ(error.Message.rfind(c.message, 0), 0u) << error.Message;
        }
        EXPECT_EQ(gm::buffer_tell(buffer), c.position);
        EXPECT_EQ(model->VersionMajor, 3);
        EXPECT_EQ(model->VersionMinor, 2);
        EXPECT_EQ(write_model(*model), before);
        gm::buffer_delete(buffer);
    }
}

// Children and meshes hold weak pointers to their parent and model, and those can be made only
// when a shared pointer owns the target. An object on the stack has no such owner, so it must be
// refused before anything is attached to it.
TEST(ModelFile, ObjectsNotOwnedBySharedPointersAreRefusedAtOnce) {
    const auto bytes = canonical_model(4).bytes();
    QIRNO_Model model;
    const gm::UniqueBuffer buffer(buffer_of(bytes));
    try {
        model.from_buffer(buffer.get());
        ADD_FAILURE() << "no error";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "A QIRNO_Model must be made with std::make_shared before it reads a file!");
    }
    EXPECT_FALSE(model.IsLoaded);
    EXPECT_TRUE(model.Meshes.empty());

    QIRNO_Node node;
    try {
        node.add_child(std::make_shared<QIRNO_Node>());
        ADD_FAILURE() << "no error";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "A QIRNO_Node must be made with std::make_shared before it takes children!");
    }
    EXPECT_TRUE(node.Children.empty());

    // a copy into such a node is refused before it changes anything
    const auto source = read_model(canonical_model(4).bytes());
    node.Name = "kept";
    // The source root has children, which the stack node could not take. The unchanged name shows
    // that the refusal comes before the first field is copied.
    EXPECT_THROW(source->RootNode->copy(node), QIRNO_Exception);
    EXPECT_EQ(node.Name, "kept");
}

// Cuts each layout at each possible length, so that the data ends once inside or between any two
// fields. The complete file is left out because it would load.
TEST(ModelFile, EveryTruncationThrowsAndLeaksNothing) {
    for (const auto& c : version_cases) {
        SCOPED_TRACE(c.label);
        const auto bytes = canonical_model(c.minor, c.legacy).bytes();
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            // a buffer of exactly the prefix, so the sanitizer sees any read past it
            const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + length);
            const VertexBufferProbe probe;
            auto model = std::make_shared<QIRNO_Model>();
            const gm::Buffer buffer = buffer_of(prefix);
            EXPECT_THROW(model->from_buffer(buffer), QIRNO_Exception);
            gm::buffer_delete(buffer);
            // The model is still alive here, so a count of 0 means that the failed read itself
            // released the meshes it had built, without help from the model's destructor.
            EXPECT_TRUE(model->Meshes.empty());
            EXPECT_EQ(model->RootNode, nullptr);
            EXPECT_EQ(probe.live_since(), 0);
        }
    }
}

namespace {

// A minor-4 file of one mesh with the given record tail pieces, for crafted
// faults. Pieces default to a consistent file.
struct Crafted {
    // The counts and indices are written as given, while the records that follow stay few. A huge
    // count thus claims far more data than the file holds.
    std::uint32_t meshCount = 1;
    std::uint32_t materialIndex = 0;
    std::uint32_t primitive = 4;
    // the mesh's vertex format, and the byte stored for its Vertices flag
    int formatHash = 1;
    // Stored as a raw byte so that a case can use a value other than 0 or 1. It stands in for bit
    // 0 of formatHash, which bytes() does not write; a case that wants hash 0 must clear both.
    std::uint8_t vertexFlag = 1;
    std::uint32_t vertexCount = 1;
    std::uint32_t nodeMeshIndex = 0;
    std::uint32_t childCount = 0;
    std::uint32_t nodeCount = 1;
    std::uint32_t boneCount = 0;
    float boneIndex = 0;
    std::uint32_t materialCount = 1;

    ModelBytes bytes() const {
        ModelBytes b;
        b.header(4).u32(meshCount);
        // A mesh record follows only for a count of 1. With any other count the reader finds the
        // node data right after it.
        if (meshCount == 1) {
            b.u32(materialIndex).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).u8(vertexFlag);
            for (int bit = 1; bit < 8; ++bit) b.boolean((formatHash >> bit) & 1);
            b.u32(primitive);
            // One vertex of 12 bytes is written whatever vertexCount says, which suits the default
            // format with hash 1.
            b.u32(vertexCount).raw(vertex_pattern(1, 12));
        }
        b.u32(nodeCount)
            .str("root")
            .f32(0)
            .boolean(false)
            .identity_transform()
            .u32(1)
            .u32(nodeMeshIndex)
            .u32(childCount);
        b.u32(boneCount);
        // At most two entries are written, so a bone count of 100000 is followed by just 72 bytes
        // of bone data, at nine floats each.
        for (std::uint32_t i = 0; i < boneCount && i < 2; ++i) {
            b.f32(i == 0 ? boneIndex : 0);
            for (int k = 0; k < 8; ++k) b.f32(0);
        }
        b.u32(materialCount);
        for (std::uint32_t i = 0; i < materialCount && i < 2; ++i) b.str("m");
        return b;
    }
};

} // namespace

// Each case breaks one rule of an otherwise consistent file, so the message shows which check
// caught it. Messages are compared by their beginning.
TEST(ModelFile, CraftedFilesAreRefused) {
    struct Case {
        const char* label;
        Crafted file;
        std::string message;
    };
    // Returns a default Crafted with the given change applied, so that a table row states just
    // what differs.
    auto with = [](auto change) {
        Crafted c;
        change(c);
        return c;
    };
    // NaN compares false with any number, so a check of the form "index < 0 or index >= count"
    // would let it through. It needs a case of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The flag byte is at 40 because 8 header bytes, a 4-byte mesh count, a 4-byte material index
    // and six 4-byte box floats come before it. A bone index is stored as a float and has to be a
    // whole number from 0 to the bone count minus 1, so -1, 0.5 and 1 with one bone are all
    // refused.
    const Case cases[] = {
        {"vertex count past the data", with([](Crafted& c) { c.vertexCount = 0x10000000; }),
         "Invalid vertex count 268435456: the data holds"},
        {"mesh count past the data", with([](Crafted& c) { c.meshCount = 0xFFFFFFFF; }),
         "Invalid mesh count 4294967295"},
        {"material index past the slots", with([](Crafted& c) { c.materialIndex = 1; }),
         "Invalid material index 1 in mesh 0: the model has 1 materials!"},
        {"material index 1 without slots", with([](Crafted& c) { c.materialCount = 0, c.materialIndex = 1; }),
         "Invalid material index 1 in mesh 0: the model has 0 materials!"},
        {"node count above the nodes", with([](Crafted& c) { c.nodeCount = 0xFFFFFFFF; }),
         "Invalid node count 4294967295: the tree holds 1 nodes!"},
        {"node count below the nodes", with([](Crafted& c) { c.nodeCount = 0; }),
         "Invalid node count 0: the tree holds 1 nodes!"},
        {"bone index at the bone count", with([](Crafted& c) { c.boneCount = 1, c.boneIndex = 1; }),
         "Invalid bone index 1: the model has 1 bones!"},
        {"node mesh index past the meshes", with([](Crafted& c) { c.nodeMeshIndex = 1; }),
         "Invalid mesh index 1 in node \"root\": the model has 1 meshes!"},
        {"child count past the data", with([](Crafted& c) { c.childCount = 1000000; }),
         "Invalid node child count 1000000"},
        {"primitive type", with([](Crafted& c) { c.primitive = 9; }), "Invalid primitive type 9!"},
        {"vertex format flag byte 7", with([](Crafted& c) { c.vertexFlag = 7; }),
         "Invalid vertex format flag 7 at byte 40: a flag is 0 or 1!"},
        {"vertices for a format without attributes",
         with([](Crafted& c) { c.formatHash = 0, c.vertexFlag = 0, c.vertexCount = 1000000; }),
         "Invalid vertex count 1000000: the mesh's vertex format has no attribute!"},
        {"negative bone index", with([](Crafted& c) { c.boneCount = 1, c.boneIndex = -1; }),
         "Invalid bone index -1: the model has 1 bones!"},
        {"bone index past every node", with([](Crafted& c) { c.boneCount = 1, c.boneIndex = 1e9f; }),
         "Invalid bone index 1000000000: the model has 1 bones!"},
        {"fractional bone index", with([](Crafted& c) { c.boneCount = 1, c.boneIndex = 0.5f; }),
         "Invalid bone index 0.50: the model has 1 bones!"},
        {"NaN bone index", with([nan](Crafted& c) { c.boneCount = 1, c.boneIndex = nan; }), "Invalid bone index"},
        {"bone count past the data", with([](Crafted& c) { c.boneCount = 100000; }), "Invalid bone count 100000"},
        {"material count past the data", with([](Crafted& c) { c.materialCount = 100000; }),
         "Invalid material count 100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const VertexBufferProbe probe;
        const std::string message = read_error(c.file.bytes().bytes());
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        // Node, bone and material faults lie behind the mesh in the file, so the vertex data that
        // was already passed must not leave a buffer behind.
        EXPECT_EQ(probe.live_since(), 0);
    }
    // the untouched crafted file itself is sound, and so is a model without
    // slots whose meshes take index 0, as models built in code do
    EXPECT_EQ(read_error(Crafted().bytes().bytes()), "(no error)");
    EXPECT_EQ(read_error(with([](Crafted& c) { c.materialCount = 0; }).bytes().bytes()), "(no error)");
}

// A chain of nodes with one child each, and with correct counts, so that nesting is the one thing
// that can be wrong. 200 levels load; 100000 must end in an exception and not in an exhausted call
// stack.
TEST(ModelFile, DeepNodeNestingIsRefused) {
    auto nested = [](int depth) {
        ModelBytes b;
        // No meshes, then the node count: a depth of 200 means 201 nodes, since the root is level
        // 0.
        b.header(4).u32(0).u32(depth + 1);
        for (int i = 0; i <= depth; ++i)
            b.str("n").f32(0).boolean(false).identity_transform().u32(0).u32(i < depth ? 1 : 0);
        b.u32(0).u32(0);
        return b.bytes();
    };
    EXPECT_EQ(read_error(nested(200)), "(no error)");
    EXPECT_EQ(read_error(nested(100000)), "Node tree nested deeper than 256 levels!");
}

// A mesh can lack vertex data either because its count is 0 or because its format has no
// attributes. Both must load with no vertex buffer and still write back the same bytes.
TEST(ModelFile, MeshesWithoutVertexDataHaveNoBuffer) {
    struct Case {
        const char* label;
        int hash;
        std::uint32_t count;
    };
    const Case cases[] = {{"no vertices", 39, 0}, {"format without flags", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ModelBytes b;
        b.header(4).u32(1).u32(0);
        for (int i = 0; i < 6; ++i) b.f32(0);
        b.format_record(c.hash, 4).u32(4).u32(c.count);
        b.u32(1).str("root").f32(0).boolean(false).identity_transform().u32(1).u32(0).u32(0);
        b.u32(0).u32(1).str("m");
        const auto model = read_model(b.bytes());
        EXPECT_TRUE(model->Meshes[0]->VertexBuffer.is_none());
        EXPECT_EQ(write_model(*model), b.bytes());
    }
}

// A bone entry names its own slot, so the position of an entry in the file must not decide where
// its floats go.
TEST(ModelFile, BoneEntriesFillTheirOwnIndex) {
    // three nodes, three bones listed out of order
    ModelBytes b;
    b.header(4).u32(0).u32(3);
    b.str("root").f32(0).boolean(false).identity_transform().u32(0).u32(2);
    b.str("a").f32(1).boolean(true).identity_transform().u32(0).u32(0);
    b.str("b").f32(2).boolean(true).identity_transform().u32(0).u32(0);
    b.u32(3);
    // Each float encodes its bone and place as index * 10 + k, which makes a misplaced entry
    // visible.
    for (int index : {2, 0, 1}) {
        b.f32(static_cast<float>(index));
        for (int k = 0; k < 8; ++k) b.f32(static_cast<float>(index * 10 + k));
    }
    b.u32(0);
    const auto model = read_model(b.bytes());
    const auto& offsets = model->offset_array();
    ASSERT_EQ(offsets.size(), 24u);
    // For i = 17 this expects 17 / 8 = 2 and 17 % 8 = 1, so 2 * 10 + 1 = 21, although bone 2 came
    // first in the file.
    for (std::size_t i = 0; i < offsets.size(); ++i) EXPECT_EQ(offsets[i], (i / 8) * 10 + i % 8) << i;
    EXPECT_TRUE(model->MaterialNames.empty());
    EXPECT_TRUE(model->Materials.empty());
    // written back in ascending order, the same model
    EXPECT_EQ(read_model(write_model(*model))->offset_array(), offsets);
}

// Here the data really is long enough for the count, so the check against the remaining bytes
// passes and the fixed limit of 65536 has to refuse it. Both counts are one above that limit.
TEST(ModelFile, CapsBoundWhatEmptyRecordsAsk) {
    // the smallest records: 8-byte meshes of a minor-0 file, 1-byte names
    ModelBytes meshes;
    meshes.header(0).format_record(39, 0).u32(65537);
    // A minor-0 mesh record is a material index and a vertex count, 4 bytes each, so zeros make
    // 65537 complete meshes without vertices.
    meshes.raw(std::vector<std::uint8_t>(65537 * 8, 0));
    EXPECT_EQ(read_error(meshes.bytes()), "Invalid mesh count 65537: a model holds at most 65536!");

    ModelBytes names;
    names.header(4).u32(0).u32(1).str("root").f32(0).boolean(false).identity_transform().u32(0).u32(0);
    // Each 0 byte is a complete empty name.
    names.u32(0).u32(65537).raw(std::vector<std::uint8_t>(65537, 0));
    EXPECT_EQ(read_error(names.bytes()), "Invalid material count 65537: a model holds at most 65536!");
}

// Starts from a sound model, breaks one thing in memory and expects the writer to refuse it. All
// checks have to run before the first write, or a half-written file could be left in the buffer.
TEST(ModelFile, WriterRefusesWhatTheReaderWouldBeforeWritingAByte) {
    struct Case {
        const char* label;
        int minor; // of the model changed
        std::function<void(QIRNO_Model&)> change;
        std::string message;
    };
    // Hangs 300 more levels below the "empty" node, which passes the limit of 256.
    const auto deepChain = [](QIRNO_Model& m) {
        auto node = m.RootNode->Children[1];
        for (int i = 0; i < 300; ++i) {
            auto next = std::make_shared<QIRNO_Node>();
            node->add_child(next);
            node = next;
        }
        // Keeps the node count in step with the tree, so the depth is the fault and not the count.
        m.NodeCount += 300;
    };
    // With 32-byte vertices, 144 bytes make four and leave 16 over, hence the stride case. Names
    // with a 0 byte are built with an explicit length of 5, as the plain constructor would stop at
    // that byte; the file format ends names there too, so the rest would be lost.
    const Case cases[] = {
        {"no root node", 4, [](QIRNO_Model& m) { m.RootNode = nullptr; }, "Model has no root node to write!"},
        {"material count past the names", 4, [](QIRNO_Model& m) { m.MaterialCount = 3; },
         "Material count 3 exceeds the material names!"},
        {"major 2", 4, [](QIRNO_Model& m) { m.VersionMajor = 2; }, "Invalid QIRNO major version 2!"},
        {"minor 5", 4, [](QIRNO_Model& m) { m.VersionMinor = 5; }, "Invalid QIRNO minor version 5!"},
        {"minor -1", 4, [](QIRNO_Model& m) { m.VersionMinor = -1; }, "Invalid QIRNO minor version -1!"},
        {"primitive type 0", 4, [](QIRNO_Model& m) { m.Meshes[1]->PrimitiveType = 0; },
         "Invalid primitive type 0 in mesh 1!"},
        {"negative material index", 4, [](QIRNO_Model& m) { m.Meshes[0]->MaterialIndex = -1; },
         "Invalid material index -1 in mesh 0: the model has 2 materials!"},
        {"material index past the slots", 4, [](QIRNO_Model& m) { m.Meshes[0]->MaterialIndex = 2; },
         "Invalid material index 2 in mesh 0: the model has 2 materials!"},
        {"node mesh index past the meshes", 4, [](QIRNO_Model& m) { m.RootNode->Children[1]->Meshes = {2}; },
         "Invalid mesh index 2 in node \"empty\": the model has 2 meshes!"},
        {"negative node mesh index", 4, [](QIRNO_Model& m) { m.RootNode->Meshes = {-1}; },
         "Invalid mesh index -1 in node \"root\": the model has 2 meshes!"},
        {"stride not dividing the vertex bytes", 4,
         [](QIRNO_Model& m) { m.Meshes[0]->VertexFormat = std::make_shared<QIRNO_VertexFormat>(true, true, true); },
         "The 144 vertex bytes of mesh 0 are not a whole number of 32-byte vertices!"},
        {"a mesh format other than the model's before minor 2", 0,
         [](QIRNO_Model& m) { m.Meshes[1]->VertexFormat = std::make_shared<QIRNO_VertexFormat>(true, true); },
         "The vertex format 3 of mesh 1 differs from the model's 39"},
        {"second texture coordinates before minor 3", 2,
         [](QIRNO_Model& m) {
             // Bit 8 for the second texture coordinates plus the 1 already set in a default record
             // gives the 9 in the message.
             QIRNO_VertexFormat::Record record;
             record.TextureCoords2 = true;
             m.Meshes[1]->VertexFormat = std::make_shared<QIRNO_VertexFormat>(record);
         },
         "The vertex format 9 of mesh 1 has second texture coordinates, which files of minor version 2 cannot hold!"},
        {"node count above the tree", 4, [](QIRNO_Model& m) { m.NodeCount = 0xFFFFFFFF; },
         "Invalid node count 4294967295: the tree holds 4 nodes!"},
        {"node name with a 0 byte", 4, [](QIRNO_Model& m) { m.RootNode->Children[0]->Name = std::string("bo\0dy", 5); },
         "Node name \"bo\" holds a 0 byte and cannot be written!"},
        {"material name with a 0 byte", 4, [](QIRNO_Model& m) { m.MaterialNames[1] = std::string("cl\0th", 5); },
         "Material name \"cl\" holds a 0 byte and cannot be written!"},
        {"tree deeper than the reader reads", 4, deepChain, "Node tree nested deeper than 256 levels!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Read anew for each case, so one change cannot affect the next.
        const auto model = read_model(canonical_model(c.minor).bytes());
        c.change(*model);
        const gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
        try {
            model->to_buffer(buffer.get());
            ADD_FAILURE() << "no error";
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message.rfind(c.message, 0), 0u) << error.Message;
        }
        // Position 0 shows that not even the header was written.
        EXPECT_EQ(gm::buffer_tell(buffer.get()), 0);
    }
    // a name past the material count is never written, so it may hold anything
    const auto model = read_model(canonical_model(4).bytes());
    model->MaterialNames.push_back(std::string("a\0b", 3));
    EXPECT_EQ(write_model(*model), canonical_model(4).bytes());
}

TEST(ModelFile, ModelsWithoutSlotsWriteAndReadBack) {
    // what importers and the particle quad build: meshes at index 0, no slots
    const auto model = read_model(canonical_model(4).bytes());
    // Mesh 1 already uses index 0, so mesh 0 is the one to change. Without slots index 0 is
    // accepted, while any other index is refused.
    model->Meshes[0]->MaterialIndex = 0;
    model->MaterialCount = 0;
    model->MaterialNames.clear();
    model->Materials.clear();
    const auto again = read_model(write_model(*model));
    EXPECT_EQ(again->MaterialCount, 0);
    EXPECT_TRUE(again->MaterialNames.empty());
    EXPECT_EQ(again->Meshes[0]->MaterialIndex, 0);
}

// Saves to disk, loads again with the matching digest, then tries paths and digests that must
// fail. The process id in the folder name keeps test processes running at the same time apart.
TEST(ModelFile, LoadsFromAFileCheckingItsDigest) {
    const auto folder = std::filesystem::temp_directory_path() / ("qirno_model_" + std::to_string(::getpid()));
    const std::string file = (folder / "models" / "canonical.qirno").string();
    // Nothing in this test creates the folder or its "models" subfolder, so saving has to create
    // missing parents.
    read_model(canonical_model(4).bytes())->to_file(file);
    const std::string digest = gm::sha1_file(file);

    const auto model = QIRNO_Model::from_path(file, digest);
    EXPECT_TRUE(model->IsLoaded);
    EXPECT_EQ(model->Path, file);
    EXPECT_EQ(model->Meshes[0]->Model.lock(), model);
    EXPECT_EQ(write_model(*model), canonical_model(4).bytes());

    // The digest is compared as text, letter case included, so the same hash in capitals counts as
    // a mismatch.
    std::string upper = digest;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* label;
        std::string file;
        std::optional<std::string> sha1;
        std::string message;
    };
    // An empty path leaves nothing between the two spaces of its message.
    const Case cases[] = {
        {"digest in capitals", file, upper, "SHA1 does not match!"},
        {"missing file", file + ".missing", std::nullopt, "File " + file + ".missing does not exist!"},
        // the open alone tells these apart from a file that cannot be read
        {"a folder", folder.string(), std::nullopt, "File " + folder.string() + " does not exist!"},
        {"a path through a file", file + "/inner", std::nullopt, "File " + file + "/inner does not exist!"},
        {"no name", "", std::nullopt, "File  does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            QIRNO_Model::from_path(c.file, c.sha1);
            ADD_FAILURE() << "no error";
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message, c.message);
        }
    }
    std::filesystem::remove_all(folder);
}

namespace {

// Each material slot is filled from the registered provider while the model is read, or stays null
// when there is none.
TEST(ModelFile, MaterialSlotsHoldTheRegisteredDefault) {
    // a test before this one in the same process may have left the library
    // started, with its default material registered
    qirno_test::stop_library();
    const std::vector<std::uint8_t> bytes = canonical_model(4).bytes();
    // with nothing registered there is no default material
    const auto plain = read_model(bytes);
    ASSERT_EQ(plain->Materials.size(), 2u);
    for (const auto& slot : plain->Materials) EXPECT_EQ(slot, nullptr);

    // materials are opaque to models: a distinct pointer, never dereferenced, serves
    const auto owner = std::make_shared<int>(1);
    // The aliasing constructor shares ownership with owner but points to the given address. This
    // gives a distinct pointer to compare without building a material.
    const std::shared_ptr<QIRNO_Material> material(owner, reinterpret_cast<QIRNO_Material*>(owner.get()));
    int calls = 0;
    qirno::detail::material_default_register([&] {
        ++calls;
        return material;
    });
    const auto model = read_model(bytes);
    // The provider captures locals by reference, so it has to be replaced by an empty function
    // before they go out of scope; a later load would otherwise call into a finished test.
    qirno::detail::material_default_register({});
    ASSERT_EQ(model->Materials.size(), 2u);
    for (const auto& slot : model->Materials) EXPECT_EQ(slot, material);
    // One call serves both slots, so they share a single default material.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(qirno::detail::qirno_material_default(), nullptr);
}

} // namespace
