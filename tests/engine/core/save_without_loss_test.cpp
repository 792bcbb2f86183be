/*
 * Drives the engine's ways of saving a file through conditions where a careless save would destroy
 * data, and looks at the folder afterwards. every_save supplies the saves as functions from a path
 * to success, and the tests run them in a fresh folder each time. Two tests make the save fail,
 * through FileSizeLimit or ActingAsNobody, and expect the old file untouched with no stray file
 * beside it. The other two let it succeed, or be refused, through symbolic links, and check links,
 * permissions and the exact set of names left.
 */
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
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string old_contents = "the old contents";
// 65,536 bytes, sixteen times the 4,096 that the limit test allows. The noise images hold the same
// amount: 128 * 128 pixels of 4 bytes.
constexpr int payload_bytes = 64 * 1024; // well past the file-size limit of the child

// Every way the engine saves a file, each writing payload_bytes bytes or more.
struct Save {
    const char* label;
    std::function<bool(const std::string& path)> save;
};

std::vector<std::uint8_t> noise(std::size_t n) {
    // xorshift: bytes that no PNG coder can squeeze below the limit
    std::vector<std::uint8_t> out(n);
    // The state must not start at zero: shifts and xors of zero stay zero, and the noise would
    // become a run that compresses to almost nothing. A fixed start also gives the same bytes on
    // each call.
    std::uint32_t x = 2463534242u;
    for (auto& byte : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x);
    }
    return out;
}

// Hands back a bare handle, so the caller has to take ownership; the uses here wrap it in a
// gm::UniqueBuffer straight away.
gm::Buffer filled_buffer() {
    gm::Buffer b = gm::buffer_create(payload_bytes, gm::buffer_fixed, 1);
    gm::buffer_fill(b, 0, gm::buffer_u8, 0x5A, payload_bytes);
    return b;
}

// Each function makes its own data when called and returns whether the save succeeded. They share
// no state, so a test may run them repeatedly, in any folder and under any limit.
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
             return gm::buffer_save_ext(b.get(), path, 0, payload_bytes);
         }},
        {"buffer_save_async",
         [](const std::string& path) {
             gm::UniqueBuffer b(filled_buffer());
             // The outcome arrives in the delivered map and not from this call, so the wait must
             // come before the delivery. With no event, status stays false and the save counts as
             // failed. The buffer lives to the end of the function, past the wait.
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
             // A refused open counts as a failed save, which is one of the ways the read-only
             // folder test can be met.
             if (f.is_none()) {
                 return false;
             }
             gm::file_text_write_string(f, std::string(payload_bytes, 'x'));
             // Success is judged by the close: a write may be held back until then, so its failure
             // may first show here.
             return gm::file_text_close(f);
         }},
        {"text file appended to",
         [](const std::string& path) {
             gm::TextFile f = gm::file_text_open_append(path);
             if (f.is_none()) {
                 return false;
             }
             gm::file_text_write_string(f, std::string(payload_bytes, 'x'));
             return gm::file_text_close(f);
         }},
    };
}

// While it lives, writes to regular files stop at `bytes`, for every thread
// of the process (the async worker's too): a write past it fails with EFBIG
// instead of the signal ending the process.
class FileSizeLimit {
public:
    // The old limit and handler are stored before either is changed. The signal is ignored before
    // the limit drops, so there is no moment when a long write could end the process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit and keeps the hard one. A process without privileges may raise its
        // soft limit up to the hard one, but could not undo a lowered hard limit.
        const rlimit limit{bytes, saved_.rlim_max};
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // Reverse order of the constructor: the limit goes back up while the signal is still
        // ignored.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    // A copy would restore the limit and the handler a second time, at a moment nobody chose.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

// While it lives, the process acts as the user nobody, whom permissions bind:
// root writes into any folder. Nothing changes for another user.
class ActingAsNobody {
public:
    // The group changes first, because a process that has given up user 0 may no longer take on
    // another group. Just the effective ids change, so the real user stays root and the destructor
    // can switch back.
    ActingAsNobody() {
        if (geteuid() == 0) {
            group_ = setegid(65534) == 0;
            switched_ = group_ && seteuid(65534) == 0;
            ok_ = switched_;
        }
    }
    ~ActingAsNobody() {
        // The two flags are separate because the group may have changed when the user switch
        // failed; each step is undone if it took place. The user returns first, so the group is
        // set with root's rights.
        if (switched_) {
            seteuid(0);
        }
        if (group_) {
            setegid(0);
        }
    }
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;
    bool ok() const { return ok_; }

private:
    bool group_ = false;
    bool switched_ = false;
    // True from the start, since a user other than root has nothing to switch and permissions bind
    // it already.
    bool ok_ = true;
};

// Lists one level, in whatever order the system gives; a caller expecting more than one name has
// to sort.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Whether the file still holds old_contents, without printing a whole payload when not.
::testing::AssertionResult holds_the_old_contents(const std::vector<std::uint8_t>& bytes) {
    if (std::string(bytes.begin(), bytes.end()) == old_contents) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the old file now holds " << bytes.size() << " other bytes";
}

TEST(SaveWithoutLoss, AFileSizeLimitLeavesTheOldFile) {
    for (const Save& s : every_save()) {
        SCOPED_TRACE(s.label);
        qirno_test::TempDir dir;
        const std::string path = dir.write("saved.bin", old_contents);
        // Starts as true, so the expectation of failure below can be met only by a save that ran
        // and returned false.
        bool saved = true;
        {
            // The inner block ends the limit before the checks, which then read files and print
            // under the normal limit.
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.ok());
            saved = s.save(path);
        }
        EXPECT_FALSE(saved) << "the save reports failure";
        EXPECT_TRUE(holds_the_old_contents(dir.read("saved.bin")));
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.bin"}) << "no temporary file is left";
    }
}

TEST(SaveWithoutLoss, AFolderThatRefusesNewFilesLeavesTheOldFile) {
    for (const Save& s : every_save()) {
        SCOPED_TRACE(s.label);
        qirno_test::TempDir dir;
        const std::string path = dir.write("saved.bin", old_contents);
        // the file itself could be written in place: only the folder refuses
        chmod(path.c_str(), 0666);
        // Leaves reading and searching to all and takes writing away, so nobody can reach
        // saved.bin but cannot create or rename entries beside it.
        chmod(dir.path().c_str(), 0555);
        bool saved = true;
        bool acted = false;
        {
            ActingAsNobody nobody;
            acted = nobody.ok();
            if (acted) {
                saved = s.save(path);
            }
        }
        // Comes after the block, when the process is its old self, and before the skip can leave
        // the loop, so entries can again be removed from the folder whichever way the test ends.
        chmod(dir.path().c_str(), 0700);
        if (!acted) {
            GTEST_SKIP() << "running as root, and root cannot act as another user here";
        }
        EXPECT_FALSE(saved) << "the save reports failure";
        EXPECT_TRUE(holds_the_old_contents(dir.read("saved.bin")));
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"saved.bin"});
    }
}

TEST(SaveWithoutLoss, ASaveReplacesTheFileAndKeepsItsPermissionsAndLinks) {
    for (const Save& s : every_save()) {
        SCOPED_TRACE(s.label);
        qirno_test::TempDir dir;
        const std::string path = dir.write("saved.bin", old_contents);
        chmod(path.c_str(), 0640);
        std::filesystem::create_symlink("saved.bin", dir.file("link.bin"));
        // The save is given the link, not the file. Renaming a new file over the path as given
        // would turn link.bin into a regular file and leave the old text in saved.bin.
        ASSERT_TRUE(s.save(dir.file("link.bin")));
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.bin")));
        // Half the payload, 32,768 bytes, leaves room for formats whose size differs from the raw
        // data, yet is far above the 16 bytes of the old contents.
        EXPECT_GE(dir.read("saved.bin").size(), static_cast<std::size_t>(payload_bytes / 2));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The mask drops the file type bits of st_mode and keeps the permission bits, with
        // set-user, set-group and sticky.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        std::vector<std::string> names = names_in(dir.path());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"link.bin", "saved.bin"}));
    }
    // the temporary file's name fits beside the longest file name a folder takes
    qirno_test::TempDir dir;
    // 255 bytes is the usual limit for a name on Linux, so a temporary name made by adding even
    // one character to this one could not be created.
    const std::string longest(255, 'n');
    gm::UniqueBuffer b(filled_buffer());
    EXPECT_TRUE(gm::buffer_save(b.get(), dir.file(longest)));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{longest});
}

TEST(SaveWithoutLoss, ASaveThroughALinkToAFileNotMadeYetMakesThatFile) {
    struct Case {
        const char* label;
        // each link and what it names; "@" stands for the test's folder
        std::vector<std::pair<std::string, std::string>> links;
        // the file the save makes, or none when it is refused
        std::optional<std::string> made;
    };
    const std::vector<Case> cases = {
        {"a link into a folder beside it", {{"saved.bin", "real/saved.bin"}}, "real/saved.bin"},
        {"a link to a link", {{"saved.bin", "hop.bin"}, {"hop.bin", "real/saved.bin"}}, "real/saved.bin"},
        {"a link in a folder, named from there",
         {{"saved.bin", "sub/saved.bin"}, {"sub/saved.bin", "../real/a.bin"}},
         "real/a.bin"},
        {"a link naming the whole path", {{"saved.bin", "@/real/saved.bin"}}, "real/saved.bin"},
        {"a link into a folder that is not there", {{"saved.bin", "gone/saved.bin"}}, std::nullopt},
        {"links that go round", {{"saved.bin", "hop.bin"}, {"hop.bin", "saved.bin"}}, std::nullopt},
    };
    // Six link layouts times seven saves makes 42 rounds, each in a folder of its own, as a save
    // changes what the next would find.
    for (const Case& c : cases) {
        for (const Save& s : every_save()) {
            SCOPED_TRACE(std::string(c.label) + ", " + s.label);
            qirno_test::TempDir dir;
            std::filesystem::create_directory(dir.file("real"));
            std::filesystem::create_directory(dir.file("sub"));
            const auto text_of = [&](const std::string& named) {
                return named[0] == '@' ? dir.path() + named.substr(1) : named;
            };
            std::set<std::string> expected = {"real", "sub"};
            for (const auto& [link, named] : c.links) {
                // Links may name what is not there yet. A relative name counts from the folder of
                // the link itself: sub/saved.bin naming ../real/a.bin leads to real/a.bin.
                std::filesystem::create_symlink(text_of(named), dir.file(link));
                expected.insert(link);
            }
            EXPECT_EQ(s.save(dir.file("saved.bin")), c.made.has_value());
            if (c.made) {
                EXPECT_GE(dir.read(*c.made).size(), static_cast<std::size_t>(payload_bytes / 2));
                expected.insert(*c.made);
            }
            // every link as it was, and nothing else made
            for (const auto& [link, named] : c.links) {
                EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link))) << link;
                // With an error code, a link that has vanished gives an empty path and so a failed
                // comparison, where the other form would throw and end the test.
                std::error_code error;
                EXPECT_EQ(std::filesystem::read_symlink(dir.file(link), error).string(), text_of(named)) << link;
            }
            std::set<std::string> found;
            // The walk lists symbolic links as entries and does not go into folders through them,
            // so each name appears once. In the refused cases the set must hold just the two
            // folders and the links.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
                found.insert(entry.path().lexically_relative(dir.path()).string());
            }
            EXPECT_EQ(found, expected);
        }
    }
}

} // namespace
