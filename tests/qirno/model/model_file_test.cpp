#include "model_fixtures.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <limits>
#include <string>

using namespace qirno_test;

namespace {

struct VersionCase {
    const char* label;
    int minor;
    bool legacy;
};

const VersionCase version_cases[] = {
    {"minor 0", 0, false}, {"minor 1", 1, false}, {"minor 2", 2, false},
    {"minor 3", 3, false}, {"minor 4", 4, false}, {"legacy header", 0, true},
};

std::string read_error(const std::vector<std::uint8_t>& bytes) {
    try {
        read_model(bytes);
    } catch (const QIRNO_Exception& error) {
        return error.Message;
    }
    return "(no error)";
}

} // namespace

TEST(ModelFile, ReadsEveryVersion) {
    for (const auto& c : version_cases) {
        SCOPED_TRACE(c.label);
        const auto bytes = canonical_model(c.minor, c.legacy).bytes();
        const gm::Buffer buffer = buffer_of(bytes);
        auto model = std::make_shared<QIRNO_Model>();
        model->from_buffer(buffer);
        EXPECT_EQ(gm::buffer_tell(buffer), static_cast<std::int64_t>(bytes.size()));
        gm::buffer_delete(buffer);

        EXPECT_TRUE(model->IsLoaded);
        EXPECT_EQ(model->VersionMajor, 3);
        EXPECT_EQ(model->VersionMinor, c.minor);
        ASSERT_EQ(model->Meshes.size(), 2u);
        const auto& stat = *model->Meshes[0];
        const auto& skinned = *model->Meshes[1];
        if (c.minor < 2) {
            // one format object for the model and all its meshes
            ASSERT_NE(model->VertexFormat, nullptr);
            EXPECT_EQ(model->VertexFormat->get_hash(), 39);
            EXPECT_EQ(stat.VertexFormat, model->VertexFormat);
            EXPECT_EQ(skinned.VertexFormat, model->VertexFormat);
        } else {
            EXPECT_EQ(model->VertexFormat, nullptr);
            EXPECT_EQ(stat.VertexFormat->get_hash(), 39);
            EXPECT_EQ(skinned.VertexFormat->get_hash(), 103);
        }
        EXPECT_EQ(stat.PrimitiveType, 4);
        EXPECT_EQ(stat.BboxMin.has_value(), c.minor >= 1);
        if (c.minor >= 1) {
            EXPECT_EQ(stat.BboxMin->Z, -3);
            EXPECT_EQ(stat.BboxMax->X, 1);
        }
        EXPECT_EQ(stat.MaterialIndex, 1);
        EXPECT_EQ(gm::vertex_get_number(stat.VertexBuffer), canonical_vertices_static);
        EXPECT_EQ(gm::vertex_get_number(skinned.VertexBuffer), canonical_vertices_skinned);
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
        EXPECT_EQ(hand->Transform.Dual.X, 1.5);
        EXPECT_EQ(hand->Meshes, std::vector<std::int64_t>{1});
        EXPECT_EQ(hand->Parent.lock(), body);
        EXPECT_EQ(body->Parent.lock(), root);
        EXPECT_TRUE(root->Parent.expired());
        // a node with meshes makes itself and its ancestors renderable
        EXPECT_TRUE(root->IsRenderable && body->IsRenderable && hand->IsRenderable);
        EXPECT_FALSE(empty->IsRenderable);
        EXPECT_TRUE(empty->Visible);
        EXPECT_EQ(empty->Model.lock(), model);

        EXPECT_EQ(model->BoneCount, 2);
        ASSERT_EQ(model->offset_array().size(), 16u);
        EXPECT_EQ(model->offset_array()[9], 11);
        EXPECT_EQ(model->MaterialCount, 2);
        EXPECT_EQ(model->MaterialNames, (std::vector<std::string>{"skin", "cloth"}));
        EXPECT_EQ(model->Materials.size(), 2u);
    }
}

TEST(ModelFile, WritesBackTheSameBytes) {
    for (const auto& c : version_cases) {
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
    three[7] = 4;
    EXPECT_EQ(three, four);
}

TEST(ModelFile, HeaderErrorsNameTheFault) {
    struct Case {
        const char* label;
        ModelBytes bytes;
        std::string message;
        int major;
        int minor;
        std::int64_t position; // just past the rejected field
    };
    const Case cases[] = {
        {"other letter case", ModelBytes().str("Qirno").u8(3).u8(4), "Buffer does not contain a QIRNO!", 3, 4, 6},
        {"other string", ModelBytes().str("QIANIM").u8(3).u8(4), "Buffer does not contain a QIRNO!", 3, 4, 7},
        {"major 2", ModelBytes().header(4, 2), "Invalid QIRNO major version 2!", 2, 4, 7},
        {"legacy major 4", ModelBytes().legacy_header(4), "Invalid QIRNO major version 4!", 4, 4, 7},
        {"minor 5", ModelBytes().header(5), "Invalid QIRNO minor version 5!", 3, 5, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const gm::Buffer buffer = buffer_of(c.bytes.bytes());
        QIRNO_Model model;
        try {
            model.from_buffer(buffer);
            ADD_FAILURE() << "no error";
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message, c.message);
        }
        EXPECT_EQ(gm::buffer_tell(buffer), c.position);
        EXPECT_EQ(model.VersionMajor, c.major);
        EXPECT_EQ(model.VersionMinor, c.minor);
        EXPECT_FALSE(model.IsLoaded);
        gm::buffer_delete(buffer);
    }
}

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
    std::uint32_t meshCount = 1;
    std::uint32_t materialIndex = 0;
    std::uint32_t primitive = 4;
    std::uint32_t vertexCount = 1;
    std::uint32_t nodeMeshIndex = 0;
    std::uint32_t childCount = 0;
    std::uint32_t boneCount = 0;
    float boneIndex = 0;
    std::uint32_t materialCount = 1;

    ModelBytes bytes() const {
        ModelBytes b;
        b.header(4).u32(meshCount);
        if (meshCount == 1) {
            b.u32(materialIndex).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).format_record(1, 4).u32(primitive);
            b.u32(vertexCount).raw(vertex_pattern(1, 12));
        }
        b.u32(1).str("root").f32(0).boolean(false).identity_transform().u32(1).u32(nodeMeshIndex).u32(childCount);
        b.u32(boneCount);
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

TEST(ModelFile, CraftedFilesAreRefused) {
    struct Case {
        const char* label;
        Crafted file;
        std::string message;
    };
    auto with = [](auto change) {
        Crafted c;
        change(c);
        return c;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"vertex count past the data", with([](Crafted& c) { c.vertexCount = 0x10000000; }),
         "Invalid vertex count 268435456: the data holds"},
        {"mesh count past the data", with([](Crafted& c) { c.meshCount = 0xFFFFFFFF; }),
         "Invalid mesh count 4294967295"},
        {"material index past the slots", with([](Crafted& c) { c.materialIndex = 1; }),
         "Invalid material index 1 in mesh 0: the model has 1 materials!"},
        {"meshes but no material", with([](Crafted& c) { c.materialCount = 0; }),
         "Invalid material index 0 in mesh 0: the model has 0 materials!"},
        {"node mesh index past the meshes", with([](Crafted& c) { c.nodeMeshIndex = 1; }),
         "Invalid mesh index 1 in node \"root\": the model has 1 meshes!"},
        {"child count past the data", with([](Crafted& c) { c.childCount = 1000000; }),
         "Invalid node child count 1000000"},
        {"primitive type", with([](Crafted& c) { c.primitive = 9; }), "Invalid primitive type 9!"},
        {"negative bone index", with([](Crafted& c) { c.boneCount = 1, c.boneIndex = -1; }), "Invalid bone index -1!"},
        {"bone index past every node", with([](Crafted& c) { c.boneCount = 1, c.boneIndex = 1e9f; }),
         "Invalid bone index 1000000000!"},
        {"fractional bone index", with([](Crafted& c) { c.boneCount = 1, c.boneIndex = 0.5f; }),
         "Invalid bone index 0.50!"},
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
        EXPECT_EQ(probe.live_since(), 0);
    }
    // the untouched crafted file itself is sound
    EXPECT_EQ(read_error(Crafted().bytes().bytes()), "(no error)");
}

TEST(ModelFile, DeepNodeNestingIsRefused) {
    auto nested = [](int depth) {
        ModelBytes b;
        b.header(4).u32(0).u32(depth + 1);
        for (int i = 0; i <= depth; ++i)
            b.str("n").f32(0).boolean(false).identity_transform().u32(0).u32(i < depth ? 1 : 0);
        b.u32(0).u32(0);
        return b.bytes();
    };
    EXPECT_EQ(read_error(nested(200)), "(no error)");
    EXPECT_EQ(read_error(nested(100000)), "Node tree nested deeper than 256 levels!");
}

TEST(ModelFile, MeshesWithoutVertexDataHaveNoBuffer) {
    struct Case {
        const char* label;
        int hash;
        std::uint32_t count;
    };
    const Case cases[] = {{"no vertices", 39, 0}, {"format without flags", 0, 5}};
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
        // written back with a count of 0: no vertex buffer to take bytes from
        auto expected = b.bytes();
        const std::size_t countAt = 8 + 4 + 4 + 24 + 8 + 4;
        expected[countAt] = 0;
        EXPECT_EQ(write_model(*model), expected);
    }
}

TEST(ModelFile, BoneEntriesFillTheirOwnIndex) {
    // three nodes, two bones listed out of order, the second past the bone
    // count: the table grows to reach it
    ModelBytes b;
    b.header(4).u32(0).u32(3);
    b.str("root").f32(0).boolean(false).identity_transform().u32(0).u32(2);
    b.str("a").f32(1).boolean(true).identity_transform().u32(0).u32(0);
    b.str("b").f32(2).boolean(true).identity_transform().u32(0).u32(0);
    b.u32(2);
    b.f32(2);
    for (int k = 0; k < 8; ++k) b.f32(20 + k);
    b.f32(0);
    for (int k = 0; k < 8; ++k) b.f32(k);
    b.u32(0);
    const auto model = read_model(b.bytes());
    const auto& offsets = model->offset_array();
    ASSERT_EQ(offsets.size(), 24u);
    EXPECT_EQ(offsets[3], 3);
    EXPECT_EQ(offsets[8], 0);
    EXPECT_EQ(offsets[16], 20);
    EXPECT_EQ(offsets[23], 27);
    EXPECT_TRUE(model->MaterialNames.empty());
    EXPECT_TRUE(model->Materials.empty());
}

TEST(ModelFile, WriterRefusesWhatItCannotWrite) {
    QIRNO_Model empty;
    EXPECT_THROW(write_model(empty), QIRNO_Exception);

    const auto model = read_model(canonical_model(4).bytes());
    model->MaterialCount = 3;
    EXPECT_THROW(write_model(*model), QIRNO_Exception);
}

TEST(ModelFile, LoadsFromAFileCheckingItsDigest) {
    const auto folder = std::filesystem::temp_directory_path() / ("qirno_model_" + std::to_string(::getpid()));
    const std::string file = (folder / "models" / "canonical.qirno").string();
    read_model(canonical_model(4).bytes())->to_file(file);
    const std::string digest = gm::sha1_file(file);

    const auto model = QIRNO_Model::from_path(file, digest);
    EXPECT_TRUE(model->IsLoaded);
    EXPECT_EQ(model->Path, file);
    EXPECT_EQ(model->Meshes[0]->Model.lock(), model);
    EXPECT_EQ(write_model(*model), canonical_model(4).bytes());

    std::string upper = digest;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        const char* label;
        std::string file;
        std::optional<std::string> sha1;
        std::string message;
    };
    const Case cases[] = {
        {"digest in capitals", file, upper, "SHA1 does not match!"},
        {"missing file", file + ".missing", std::nullopt, "File " + file + ".missing does not exist!"},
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

TEST(ModelFile, MaterialSlotsHoldTheRegisteredDefault) {
    const std::vector<std::uint8_t> bytes = canonical_model(4).bytes();
    // with nothing registered there is no default material
    const auto plain = read_model(bytes);
    ASSERT_EQ(plain->Materials.size(), 2u);
    for (const auto& slot : plain->Materials) EXPECT_EQ(slot, nullptr);

    // materials are opaque to models: a distinct pointer, never dereferenced, serves
    const auto owner = std::make_shared<int>(1);
    const std::shared_ptr<QIRNO_Material> material(owner, reinterpret_cast<QIRNO_Material*>(owner.get()));
    int calls = 0;
    qirno::detail::material_default_register([&] {
        ++calls;
        return material;
    });
    const auto model = read_model(bytes);
    qirno::detail::material_default_register({});
    ASSERT_EQ(model->Materials.size(), 2u);
    for (const auto& slot : model->Materials) EXPECT_EQ(slot, material);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(qirno::detail::qirno_material_default(), nullptr);
}

} // namespace
