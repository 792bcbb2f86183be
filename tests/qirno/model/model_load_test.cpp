// Models loaded from and saved to files.

#include "model_fixtures.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/core/exception.hpp"
#include "qirno/importers/obj_importer.hpp"

#include "engine/core/files.hpp"

#include "support/guarded_fifo.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace qirno_test;

namespace {

// Gives each test an empty folder of its own and removes it with its contents afterwards.
// GoogleTest builds a new fixture object per test, so `folder` is worked out anew each time.
class ModelLoad : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Replaces a file of the same name and returns its full path. The stream is closed when the
    // function returns, so the bytes are flushed before a caller opens the path. An empty vector
    // gives an empty file, which the truncation test uses for length 0.
    std::string save(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string path = (folder / name).string();
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The process id keeps two runs at the same time apart, and the test name keeps the tests of
    // one run apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qirno_model_load_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

// Copies the contents out, so that buffers of two separately loaded models compare by their bytes
// and not by their handles.
std::vector<std::uint8_t> vertex_bytes(gm::VertexBuffer vb) {
    const auto bytes = gm::detail::vertex_buffer_bytes(vb);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A mesh whose vertices are larger than the reader reads at a time, one with
// few after it, and names longer than that too, so that a file read in
// pieces has fields across every kind of seam.
ModelBytes one_large_mesh() {
    ModelBytes b;
    b.header(4).u32(2);
    // Hash 39 takes 48 bytes per vertex, so the first mesh holds 2000 * 48 = 96000 bytes and the
    // second 3 * 48 = 144.
    for (std::uint32_t count : {2000u, 3u}) {
        b.u32(0);
        for (int i = 0; i < 6; ++i) b.f32(0);
        // The last argument of the pattern is 243 for 2000 vertices and 3 for 3, so it differs
        // between the two meshes. The record is written in its version 4 form to match the header.
        b.format_record(39, 4).u32(4).u32(count).raw(vertex_pattern(count, vertex_stride(39), count % 251));
    }
    // The root node comes first in the tree of 2: after its transform stand its mesh count 2, the
    // mesh indices 0 and 1, and its child count 1. The leaf then follows with no meshes and no
    // children.
    b.u32(2).str(std::string(70000, 'r')).f32(0).boolean(false).identity_transform().u32(2).u32(0).u32(1).u32(1);
    b.str("leaf").f32(1).boolean(false).identity_transform().u32(0).u32(0);
    // No bones, then two material names, the first of them 140000 characters long.
    b.u32(0).u32(2).str(std::string(140000, 'm')).str("cloth");
    return b;
}

} // namespace

TEST_F(ModelLoad, FromPathReadsAsFromABuffer) {
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"two small meshes", canonical_model(4).bytes()},
        {"legacy header", canonical_model(0, true).bytes()},
        {"one mesh nearly the whole file", one_large_mesh().bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Made before both reads, so the last check covers the buffers of both models.
        const VertexBufferProbe probe;
        const auto expected = read_model(c.bytes);
        const auto model = QIRNO_Model::from_path(save("model.qirno", c.bytes));
        EXPECT_TRUE(model->IsLoaded);
        // Stops the test on a mismatch, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(model->Meshes.size(), expected->Meshes.size());
        for (std::size_t i = 0; i < model->Meshes.size(); ++i)
            EXPECT_EQ(vertex_bytes(model->Meshes[i]->VertexBuffer), vertex_bytes(expected->Meshes[i]->VertexBuffer));
        EXPECT_EQ(write_model(*model), write_model(*expected));
        model->destroy();
        expected->destroy();
        EXPECT_EQ(probe.live_since(), 0);
    }
}

TEST_F(ModelLoad, EveryTruncatedFileIsRefused) {
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        // Distance between the lengths tried. The large file has over 306000 bytes, so a step of
        // 997 makes about 300 loads of it, and as 997 is prime the cuts fall at shifting places
        // within pieces of a power-of-two size.
        std::size_t step;
    };
    const Case cases[] = {
        {"small model, every length", canonical_model(4).bytes(), 1},
        {"large model, lengths across its pieces", one_large_mesh().bytes(), 997},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts at the empty file and stops short of the full length, which would be a valid
        // model.
        for (std::size_t length = 0; length < c.bytes.size(); length += c.step) {
            SCOPED_TRACE(length);
            const VertexBufferProbe probe;
            const std::vector<std::uint8_t> prefix(c.bytes.begin(), c.bytes.begin() + length);
            const std::string file = save("cut.qirno", prefix);
            // A new model for each length, so IsLoaded can be true only if the refused read had
            // set it.
            auto model = std::make_shared<QIRNO_Model>();
            EXPECT_THROW(model->from_file(file), QIRNO_Exception);
            EXPECT_FALSE(model->IsLoaded);
            EXPECT_EQ(probe.live_since(), 0);
        }
    }
}

TEST_F(ModelLoad, ARefusedFileLeavesTheLoadedModel) {
    const auto model = QIRNO_Model::from_path(save("good.qirno", canonical_model(2).bytes()));
    const auto before = write_model(*model);
    auto cut = one_large_mesh().bytes();
    // The missing byte belongs to the last material name, so the meshes and nodes before it are
    // still complete and the refusal has to undo the most work.
    cut.resize(cut.size() - 1);
    // Made after the good model is loaded, so its buffers are not counted and only what the
    // refused read left behind would show.
    const VertexBufferProbe probe;
    EXPECT_THROW(model->from_file(save("cut.qirno", cut)), QIRNO_Exception);
    EXPECT_EQ(write_model(*model), before);
    EXPECT_EQ(probe.live_since(), 0);
    // A folder exists at its path but holds no model bytes, and is refused with the same exception
    // type.
    EXPECT_THROW(model->from_file(folder.string()), QIRNO_Exception);
}

// A FIFO where a model is read is no file: each way of reading one refuses
// it at once, as it refuses a missing file, instead of waiting for a writer.
TEST_F(ModelLoad, AFifoIsRefusedWithoutWaiting) {
    const GuardedFifo fifo((folder / "model.qirno").string());
    const std::string& path = fifo.path();
    // Turns a call into the text of its QIRNO_Exception, or "no error" when it returns. Exceptions
    // of other types pass through and fail the test.
    const auto message_of = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const QIRNO_Exception& error) {
            return error.Message;
        }
        return std::string("no error");
    };
    struct Case {
        const char* label;
        std::function<std::string()> refusal;
        std::string expected;
    };
    const std::string missing = "File " + path + " does not exist!";
    const Case cases[] = {
        {"from_path", [&] { return message_of([&] { QIRNO_Model::from_path(path); }); }, missing},
        {"from_path with a digest", [&] { return message_of([&] { QIRNO_Model::from_path(path, "0"); }); }, missing},
        {"from_file_async",
         [&] {
             // The callback writes to this local, which is returned right after the call. The
             // refusal must therefore be reported before from_file_async returns; otherwise the
             // case ends with "no callback".
             std::string said = "no callback";
             const auto model = std::make_shared<QIRNO_Model>();
             model->from_file_async(path, std::nullopt, [&](const QIRNO_Exception* error, const QIRNO_LoadResult&) {
                 said = error ? error->Message : "no error";
             });
             return said;
         },
         missing},
        {"an animation", [&] { return message_of([&] { QIRNO_Animation::from_path(path); }); }, missing},
        {"an OBJ file",
         [&] {
             QIRNO_OBJImporter importer;
             return message_of([&] { importer.import_file(path); });
         },
         "Could not open file \"" + path + "\"!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string said;
        // The load runs inside the guard, and its text is handed out through `said` for the
        // comparison that follows.
        EXPECT_TRUE(fifo.reads_without_waiting([&] { said = c.refusal(); }));
        EXPECT_EQ(said, c.expected);
    }
}

TEST_F(ModelLoad, TheDigestIsOfTheBytesParsed) {
    // another writer keeps replacing the file between two versions; a load
    // given the first version's digest must never parse the second
    const auto first = canonical_model(4).bytes();
    const auto second = canonical_model(3).bytes();
    const std::string target = save("model.qirno", first);
    // Taken before the swapper starts, while the target surely holds the first version.
    const std::string digest = gm::sha1_file(target);
    const std::string firstCopy = save("first.qirno", first);
    const std::string secondCopy = save("second.qirno", second);
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        // The copy goes to a second name in the same folder and is then renamed over the target.
        // On POSIX such a rename is atomic, so a reader that opens the target gets one whole
        // version or the other, not a half-written copy.
        const std::string staged = (folder / "staged.qirno").string();
        for (int i = 0; !stop; ++i) {
            std::filesystem::copy_file(i % 2 ? firstCopy : secondCopy, staged,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::rename(staged, target);
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Either outcome is valid, depending on which version the load met: the minor version 4
        // that the digest belongs to, or a refusal. A model of minor version 3 would mean that the
        // bytes hashed were not the bytes parsed.
        try {
            const auto model = QIRNO_Model::from_path(target, digest);
            EXPECT_EQ(model->VersionMinor, 4);
        } catch (const QIRNO_Exception& error) {
            EXPECT_EQ(error.Message, "SHA1 does not match!");
        }
    }
    // The flag ends the swapper's loop and the join waits for it, so the thread no longer touches
    // the folder when TearDown removes it.
    stop = true;
    swapper.join();
}

TEST_F(ModelLoad, ARefusedSaveMakesNoFolderAndKeepsTheOldFile) {
    // A model that was never loaded cannot be saved, which gives a refusal for a reason other than
    // the path.
    QIRNO_Model unwritable;
    const std::string inNewFolder = (folder / "new" / "model.qirno").string();
    EXPECT_THROW(unwritable.to_file(inNewFolder), QIRNO_Exception);
    EXPECT_FALSE(std::filesystem::exists(folder / "new"));

    const std::string existing = save("model.qirno", canonical_model(4).bytes());
    EXPECT_THROW(unwritable.to_file(existing), QIRNO_Exception);
    EXPECT_EQ(read_model(canonical_model(4).bytes())->VersionMinor, QIRNO_Model::from_path(existing)->VersionMinor);
    // The size is checked beside the version, since a file that was cut or extended could still
    // begin with the same header.
    EXPECT_EQ(std::filesystem::file_size(existing), canonical_model(4).bytes().size());
}
