#include "engine/core/async.hpp"
#include "engine/core/buffer.hpp"
#include "engine/core/ds.hpp"
#include "engine/core/files.hpp"
#include "engine/core/image_codec.hpp"
#include "engine/core/sprite.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kOld = "the old contents";
constexpr int kPayload = 64 * 1024; // well past the file-size limit of the child

// Every way the engine saves a file, each writing kPayload bytes or more.
struct Save {
    const char* label;
    std::function<bool(const std::string& path)> save;
};

std::vector<std::uint8_t> noise(std::size_t n) {
    // xorshift: bytes that no PNG coder can squeeze below the limit
    std::vector<std::uint8_t> out(n);
    std::uint32_t x = 2463534242u;
    for (auto& byte : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x);
    }
    return out;
}

gm::Buffer filled_buffer() {
    gm::Buffer b = gm::buffer_create(kPayload, gm::buffer_fixed, 1);
    gm::buffer_fill(b, 0, gm::buffer_u8, 0x5A, kPayload);
    return b;
}

std::vector<Save> every_save() {
    return {
        {"buffer_save",
         [](const std::string& path) {
             gm::UniqueBuffer b(filled_buffer());
             return gm::buffer_save(b.get(), path);
         }},
        {"buffer_save_ext",
         [](const std::string& path) {
             gm::UniqueBuffer b(filled_buffer());
             return gm::buffer_save_ext(b.get(), path, 0, kPayload);
         }},
        {"buffer_save_async",
         [](const std::string& path) {
             gm::UniqueBuffer b(filled_buffer());
             gm::buffer_save_async(b.get(), path, 0, -1);
             gm::async_wait_idle();
             bool status = false;
             gm::async_deliver(
                 [&](gm::DsMap map) { status = gm::ds_map_find_value(map, gm::Value("status")).as_bool(); });
             return status;
         }},
        {"sprite_save_strip",
         [](const std::string& path) {
             gm::detail::SpriteImage image;
             image.width = 128;
             image.height = 128;
             image.frames.push_back(noise(128 * 128 * 4));
             gm::Sprite sprite = gm::detail::sprite_create(std::move(image));
             bool ok = gm::sprite_save_strip(sprite, path);
             gm::sprite_delete(sprite);
             return ok;
         }},
        {"PNG of a surface",
         [](const std::string& path) {
             const std::vector<std::uint8_t> pixels = noise(128 * 128 * 4);
             return gm::detail::image_write_png(path, 128, 128, pixels.data());
         }},
        {"text file",
         [](const std::string& path) {
             gm::TextFile f = gm::file_text_open_write(path);
             if (f.is_none()) {
                 return false;
             }
             gm::file_text_write_string(f, std::string(kPayload, 'x'));
             return gm::file_text_close(f);
         }},
        {"text file appended to",
         [](const std::string& path) {
             gm::TextFile f = gm::file_text_open_append(path);
             if (f.is_none()) {
                 return false;
             }
             gm::file_text_write_string(f, std::string(kPayload, 'x'));
             return gm::file_text_close(f);
         }},
    };
}

// Runs f in a child process; its exit code is 1 when f gave true, 0 when
// false, 2 when the child could not set itself up.
int in_child(const std::function<int()>& f) {
    const pid_t pid = fork();
    if (pid == 0) {
        // a child that hangs (a worker thread of the parent is not in it) fails instead
        alarm(60);
        int code = 3;
        try {
            code = f();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Whether the file still holds kOld, without printing a whole payload when not.
::testing::AssertionResult holds_the_old_contents(const std::vector<std::uint8_t>& bytes) {
    if (std::string(bytes.begin(), bytes.end()) == kOld) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the old file now holds " << bytes.size() << " other bytes";
}

TEST(SaveWithoutLoss, AFileSizeLimitLeavesTheOldFile) {
    for (const Save& s : every_save()) {
        SCOPED_TRACE(s.label);
        qirno_test::TempDir dir;
        const std::string path = dir.write("saved.bin", kOld);
        const int code = in_child([&] {
            // past the limit a write fails with EFBIG instead of killing the process
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 2;
            }
            return s.save(path) ? 1 : 0;
        });
        EXPECT_EQ(code, 0) << "the save reports failure";
        EXPECT_TRUE(holds_the_old_contents(dir.read("saved.bin")));
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.bin"}) << "no temporary file is left";
    }
}

TEST(SaveWithoutLoss, AFolderThatRefusesNewFilesLeavesTheOldFile) {
    for (const Save& s : every_save()) {
        SCOPED_TRACE(s.label);
        qirno_test::TempDir dir;
        const std::string path = dir.write("saved.bin", kOld);
        chmod(path.c_str(), 0666);
        chmod(dir.path().c_str(), 0555);
        const int code = in_child([&] {
            // root writes into any folder: the child gives that up first
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                return 2;
            }
            return s.save(path) ? 1 : 0;
        });
        chmod(dir.path().c_str(), 0700);
        if (code == 2) {
            GTEST_SKIP() << "running as root, and root cannot become another user here";
        }
        EXPECT_EQ(code, 0) << "the save reports failure";
        EXPECT_TRUE(holds_the_old_contents(dir.read("saved.bin")));
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.bin"});
    }
}

TEST(SaveWithoutLoss, ASaveReplacesTheFileAndKeepsItsPermissionsAndLinks) {
    for (const Save& s : every_save()) {
        SCOPED_TRACE(s.label);
        qirno_test::TempDir dir;
        const std::string path = dir.write("saved.bin", kOld);
        chmod(path.c_str(), 0640);
        std::filesystem::create_symlink("saved.bin", dir.file("link.bin"));
        ASSERT_TRUE(s.save(dir.file("link.bin")));
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.bin")));
        EXPECT_GE(dir.read("saved.bin").size(), static_cast<std::size_t>(kPayload / 2));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        std::vector<std::string> names = names_in(dir.path());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"link.bin", "saved.bin"}));
    }
}

} // namespace
