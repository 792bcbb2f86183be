/*
 * Checks the base resource class without a manager: reference counting, the file and digest check,
 * and loading and saving both directly and in the background. ByteResource supplies the parsing
 * and can be told to fail, so errors can be raised at the point where bytes are read. A direct
 * call throws its faults; a background call reports a failed check inside the call and later
 * faults at the delivered event. Tests that touch buffers compare the number alive before and
 * after, since failing paths have to release theirs too.
 */
#include "resource_fixtures.hpp"

#include "engine/core/error.hpp"
#include "engine/core/files.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <new>

using namespace qirno_test;

namespace {

// Takes its argument by value and edits that copy. The lambda's parameter is unsigned char because
// toupper is undefined for negative char values.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Turns a library exception into its text so that messages can be compared. Exceptions of other
// types pass through and fail the calling test.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const QIRNO_Exception& error) {
        return error.Message;
    }
    return "(no error)";
}

// The counting test below needs no folder and uses a suite name of its own, since GoogleTest does
// not allow TEST and TEST_F to share one.
class Resource : public TempFolder {};

} // namespace

TEST(ResourceCount, ReferenceCountSequences) {
    struct Case {
        const char* label;
        const char* steps;       // r: ref, f: free, d: destroy
        std::vector<bool> frees; // what each free returns, in order
        double count;
    };
    // A fresh resource has a count of 1. "ff" thus goes 1, 0, -1: the first free destroys and
    // answers true, the second still lowers the count but answers false. "rdff" goes 1, 2, 2, 1,
    // 0, where both frees answer false because destroy() came first.
    const Case cases[] = {
        {"fresh resource", "ff", {true, false}, -1},
        {"two refs, three frees", "rrfff", {false, false, true}, 0},
        {"one ref, two frees", "rff", {false, true}, 0},
        {"ref after the last free", "frf", {true, false}, 0},
        {"destroyed, then freed to 0", "rdff", {false, false}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto resource = std::make_shared<ByteResource>();
        int destroyed = 0;
        resource->add_destroy_action([&](QIRNO_Class&) { ++destroyed; });
        std::vector<bool> frees;
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'r')
                EXPECT_EQ(&resource->ref(), resource.get());
            else if (*step == 'd')
                resource->destroy();
            else
                frees.push_back(resource->free());
        }
        EXPECT_EQ(frees, c.frees);
        EXPECT_EQ(resource->reference_count(), c.count);
        // Holds for all sequences, also "frf", in which the count reaches 0 twice.
        EXPECT_EQ(destroyed, 1);
    }
}

TEST_F(Resource, CheckFileReportsTheFirstFault) {
    const std::string file = write_file("data.bin", {7});
    const std::string digest = gm::sha1_file(file);
    const std::string missing = path("missing.bin");
    struct Case {
        const char* label;
        std::string file;
        std::optional<std::string> sha1;
        std::string error; // empty: passes
    };
    // Digests are compared as exact text, so the right one in capitals is refused. A missing file
    // is named as such before any digest is looked at.
    const Case cases[] = {
        {"existing, no digest", file, std::nullopt, ""},
        {"right digest", file, digest, ""},
        {"right digest in capitals", file, upper(digest), "SHA1 does not match!"},
        {"wrong digest", file, std::string(40, '0'), "SHA1 does not match!"},
        {"missing, no digest", missing, std::nullopt, "File " + missing + " does not exist!"},
        {"missing, with digest", missing, digest, "File " + missing + " does not exist!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto resource = std::make_shared<ByteResource>();
        std::vector<std::string> reported;
        // With a handler the fault goes to it and the result is false; nothing is thrown.
        const bool passed = resource->check_file(
            c.file, c.sha1, [&](const QIRNO_Exception& error) { reported.push_back(error.Message); });
        EXPECT_EQ(passed, c.error.empty());
        EXPECT_EQ(reported, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        // without a handler the fault is thrown
        EXPECT_EQ(message_of([&] { resource->check_file(c.file, c.sha1); }), c.error.empty() ? "(no error)" : c.error);
    }
}

TEST_F(Resource, FromFileLeavesNoBufferBehind) {
    const std::string file = write_file("data.bin", {42});
    const BufferProbe probe;

    auto loaded = std::make_shared<ByteResource>();
    loaded->from_file(file);
    EXPECT_EQ(loaded->Value, 42);
    EXPECT_TRUE(loaded->IsLoaded);
    EXPECT_EQ(loaded->Path, file);

    auto base = std::make_shared<QIRNO_Resource>();
    // The base class cannot parse bytes, so it throws after the file has been found. The final
    // probe check covers this path as well.
    EXPECT_THROW(base->from_file(file), QIRNO_NotImplementedException);
    auto refusing = std::make_shared<ByteResource>();
    refusing->Refuse = true;
    // An exception from parsing passes through from_file() unchanged, and IsLoaded stays false.
    EXPECT_EQ(message_of([&] { refusing->from_file(file); }), "Bytes refused!");
    EXPECT_FALSE(refusing->IsLoaded);
    // a missing file: Path is already set, nothing else
    auto missing = std::make_shared<ByteResource>();
    EXPECT_THROW(missing->from_file(path("missing.bin")), QIRNO_Exception);
    EXPECT_EQ(missing->Path, path("missing.bin"));
    EXPECT_EQ(probe.live_since(), 0);
}

TEST_F(Resource, ToFileCreatesTheFolderAndReportsFailure) {
    auto resource = std::make_shared<ByteResource>();
    resource->Value = 9;
    const std::string file = path("made/for/it/data.bin");
    const BufferProbe probe;
    resource->to_file(file);
    // exactly the bytes written, not the growing buffer's spare room
    EXPECT_EQ(std::filesystem::file_size(file), 1u);
    // Saving does not tie the resource to the file: Path is left as it was, here empty.
    EXPECT_FALSE(resource->Path.has_value());

    auto base = std::make_shared<QIRNO_Resource>();
    const std::string never = path("other/never.bin");
    EXPECT_THROW(base->to_file(never), QIRNO_NotImplementedException);
    // nothing was written, so no folder was made for it
    EXPECT_FALSE(std::filesystem::exists(path("other")));
    EXPECT_FALSE(std::filesystem::exists(never));

    // a folder that is a file cannot be made, so the save fails
    const std::string blocker = write_file("blocker", {1});
    // blocker is a regular file, so no folder can be made under that name. The failure surfaces as
    // the write error for the full path.
    EXPECT_EQ(message_of([&] { resource->to_file(blocker + "/data.bin"); }),
              "File " + blocker + "/data.bin could not be written!");
    EXPECT_EQ(probe.live_since(), 0);
}

TEST_F(Resource, BackgroundLoadCallbackForms) {
    const std::string file = write_file("data.bin", {5});
    const std::string digest = gm::sha1_file(file);
    const std::string missing = path("missing.bin");
    struct Case {
        const char* label;
        std::string file;
        std::optional<std::string> sha1;
        std::function<void(ByteResource&)> before; // after the call, before the event
        std::optional<std::string> inside;         // the error of a call made inside from_file_async
        std::optional<std::string> later;          // the error of the call at the event ("" = success)
        bool loaded;
    };
    // A row has either an inside error or a later one, never both. Faults that can be found before
    // reading arrive inside the call; those of the read or of parsing arrive at the event, after
    // before() has set them up.
    const Case cases[] = {
        {"missing file", missing, std::nullopt, {}, "File " + missing + " does not exist!", std::nullopt, false},
        {"digest in capitals", file, upper(digest), {}, "SHA1 does not match!", std::nullopt, false},
        {"success", file, digest, {}, std::nullopt, "", true},
        {"engine failure", file, std::nullopt, [](ByteResource&) { fail_pending_loads(); }, std::nullopt,
         "Async load failed!", false},
        {"from_buffer throws", file, std::nullopt, [](ByteResource& r) { r.Refuse = true; }, std::nullopt,
         "Bytes refused!", false},
        {"from_buffer meets an engine error", file, std::nullopt,
         [](ByteResource& r) { r.Fault = [] { throw gm::Error("buffer_read: past the end"); }; }, std::nullopt,
         "buffer_read: past the end", false},
        {"from_buffer runs out of memory", file, std::nullopt,
         [](ByteResource& r) { r.Fault = [] { throw std::bad_alloc(); }; }, std::nullopt, std::bad_alloc().what(),
         false},
        {"destroyed before the load completed", file, std::nullopt, [](ByteResource& r) { r.destroy(); }, std::nullopt,
         "Resource was destroyed before its load completed!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const BufferProbe probe;
        auto resource = std::make_shared<ByteResource>();
        std::vector<Call> calls;
        EXPECT_EQ(&resource->from_file_async(c.file, c.sha1, recorder(calls)), resource.get());
        EXPECT_EQ(resource->Path, c.file);
        ASSERT_EQ(calls.size(), c.inside ? 1u : 0u);
        if (c.inside) {
            EXPECT_EQ(calls[0].error, c.inside);
            EXPECT_TRUE(std::holds_alternative<std::monostate>(calls[0].result));
        }
        // An empty std::function must not be called, as that throws std::bad_function_call.
        if (c.before)
            c.before(*resource);
        pump_async_loads();
        ASSERT_EQ(calls.size(), (c.inside ? 1u : 0u) + (c.later ? 1u : 0u));
        if (c.later) {
            const Call& call = calls.back();
            EXPECT_EQ(call.error, c.later->empty() ? std::nullopt : c.later);
            // A call at the event carries the resource even when it reports an error, whereas a
            // failed check inside the call carries no result.
            ASSERT_TRUE(std::holds_alternative<std::shared_ptr<QIRNO_Resource>>(call.result));
            EXPECT_EQ(std::get<std::shared_ptr<QIRNO_Resource>>(call.result), resource);
        }
        EXPECT_EQ(resource->IsLoaded, c.loaded);
        if (c.loaded) {
            EXPECT_EQ(resource->Value, 5);
        }
        if (resource->is_destroyed()) {
            // A resource destroyed while its read was running must not parse the bytes that arrive
            // afterwards.
            EXPECT_EQ(resource->Reads, 0);
        }
        EXPECT_EQ(probe.live_since(), 0);
    }
}

TEST_F(Resource, BackgroundLoadChecksTheDigestOfTheBytesItParses) {
    // The file is replaced while its read may be in flight: whichever bytes
    // the reader saw, only the ones matching the digest may load.
    const std::string file = write_file("data.bin", {5});
    const std::string digest = gm::sha1_file(file);
    // Which bytes a read sees depends on timing, so one pass proves little. Either outcome is
    // accepted in each attempt.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        // Restores the matching bytes. Without this the second attempt would fail its digest check
        // before any read, and the race would no longer be tested.
        write_file("data.bin", {5});
        auto resource = std::make_shared<ByteResource>();
        std::vector<Call> calls;
        resource->from_file_async(file, digest, recorder(calls));
        write_file("data.bin", {9});
        pump_async_loads();
        ASSERT_EQ(calls.size(), 1u);
        if (calls[0].error) {
            EXPECT_EQ(calls[0].error, "SHA1 does not match!");
            EXPECT_FALSE(resource->IsLoaded);
        } else {
            // Loading is allowed with the value 5 alone; a 9 would mean that the digest was taken
            // from other bytes than those parsed.
            EXPECT_EQ(resource->Value, 5);
        }
    }
}

TEST_F(Resource, BackgroundLoadWithoutCallbackReportsNothing) {
    auto resource = std::make_shared<ByteResource>();
    // Without a callback a background load swallows the fault, in contrast to check_file(), which
    // throws when it has no handler.
    EXPECT_NO_THROW(resource->from_file_async(path("missing.bin")));
    EXPECT_FALSE(resource->IsLoaded);
    auto loaded = std::make_shared<ByteResource>();
    loaded->from_file_async(write_file("data.bin", {3}));
    pump_async_loads();
    EXPECT_EQ(loaded->Value, 3);
}
