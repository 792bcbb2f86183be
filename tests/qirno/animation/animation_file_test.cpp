// The .qianim reader and writer: round trips per version, header faults,
// truncation, checked counts, and what a failed read leaves behind.

#include "animation_fixtures.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/startup.hpp"
#include "support/temp_dir.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace qirno_test;

namespace {

// Bytes of a record with flags 1 and 4, three frames, two nodes, one bone.
std::vector<std::uint8_t> record_bytes(const std::string& magic, int minor, bool withEvents) {
    // The frames take 3 x (2 x 8 + 1 x 8) = 72 reals, or 288 bytes. After the 34-byte header of a
    // current record they end at byte 322, and the event block brings the whole to 356; a legacy
    // record is one byte shorter throughout.
    auto bytes = header_bytes(magic, 3, minor, QIRNO_FRAMES_PARENT | QIRNO_FRAMES_BONE, 3.0, 30.0, 2, 1);
    // The reals run from 0.125 to 17.875 in steps of 0.25. No two are alike and each is exact in
    // single precision, so a misplaced real cannot pass for its neighbour and rounding cannot blur
    // a comparison.
    float value = 0.125f;
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < 16 + 8; ++i) {
            append_f32(bytes, value);
            value += 0.25f;
        }
    }
    // The caller must pair this with the minor: from minor 4 the reader expects an event count
    // after the frames, and the lower minors have no such block. Each event is a frame number as a
    // 64-bit real, then a name ended by a zero byte.
    if (withEvents) {
        append_u32(bytes, 2);
        append_f64(bytes, 0.0);
        append_string(bytes, "Footstep");
        append_f64(bytes, 2.0);
        append_string(bytes, "Kick");
    }
    return bytes;
}

// Gives the message of the QIRNO_Exception that the read throws, or an empty string when it
// succeeds, so a fault that goes unnoticed shows up as a mismatch with the expected text.
// Exceptions of other types pass through and fail the test.
std::string read_error(const std::vector<std::uint8_t>& bytes) {
    try {
        read_animation(bytes);
    } catch (const QIRNO_Exception& e) {
        return e.Message;
    }
    return "";
}

} // namespace

// Runs one set of frames through each accepted version, checks what was parsed, then writes it
// back. Comparing with bytes built by hand, not with a second read, keeps a mistake shared by
// reader and writer from cancelling out.
TEST(AnimationFile, EveryVersionReadsAndWritesBackAsExpected) {
    struct Case {
        const char* label;
        std::string magic;
        int minor;
        bool events;
        // A legacy record has no minor byte to read, so its minor is expected to come out as 0.
        int minorRead;
    };
    const std::vector<Case> cases = {
        {"legacy", "qianim", 0, false, 0}, {"3.0", "QIANIM", 0, false, 0}, {"3.1", "QIANIM", 1, false, 1},
        {"3.2", "QIANIM", 2, false, 2},    {"3.3", "QIANIM", 3, false, 3}, {"3.4", "QIANIM", 4, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto input = record_bytes(c.magic, c.minor, c.events);
        auto animation = read_animation(input);
        EXPECT_TRUE(animation->IsLoaded);
        EXPECT_EQ(animation->VersionMajor, 3);
        EXPECT_EQ(animation->VersionMinor, c.minorRead);
        // The assertions must come before the lookups below, which dereference the optional frame
        // lists without a check.
        ASSERT_TRUE(animation->frames(QIRNO_FRAMES_PARENT).has_value());
        ASSERT_TRUE(animation->frames(QIRNO_FRAMES_BONE).has_value());
        EXPECT_FALSE(animation->frames(QIRNO_FRAMES_WORLD).has_value());
        EXPECT_EQ(animation->frames(QIRNO_FRAMES_PARENT)->size(), 3u);
        // A record is 8 reals, so two nodes need 16 and the one bone needs 8. Looking at the last
        // of the three frames also shows that the earlier ones were consumed at the right length.
        EXPECT_EQ((*animation->frames(QIRNO_FRAMES_PARENT))[2]->size(), 16u);
        EXPECT_EQ((*animation->frames(QIRNO_FRAMES_BONE))[2]->size(), 8u);
        EXPECT_EQ(animation->events().size(), c.events ? 2u : 0u);

        // a current record comes back byte for byte; a legacy one gains the
        // current magic and its minor byte, and nothing else changes
        std::vector<std::uint8_t> expected = record_bytes("QIANIM", c.minor, c.events);
        EXPECT_EQ(write_animation(*animation), expected);
    }
}

// A 3.0 record has no room for events, so saving one that has gained an event must raise the minor
// to 4; otherwise the reader would not look for the block and the event would be lost.
TEST(AnimationFile, EventsAddedToAnOlderRecordSurviveASaveAndReload) {
    auto animation = read_animation(record_bytes("QIANIM", 0, false));
    animation->add_event(1, "Footstep");
    const auto written = write_animation(*animation);
    EXPECT_EQ(animation->VersionMinor, 4);
    // Index 8 follows the six letters of the magic, its zero byte and the major.
    EXPECT_EQ(written[8], 4) << "the minor byte labels the event block";
    auto again = read_animation(written);
    ASSERT_EQ(again->events().size(), 1u);
    EXPECT_EQ(again->events()[0].Name, "Footstep");
    EXPECT_EQ(again->events()[0].Frame, 1.0);
    // A second save must add nothing further: the raised version and the event list are stable
    // once written.
    EXPECT_EQ(write_animation(*again), written);
}

// Events from a file and events added in code have different lifetimes: a new read drops the
// former and keeps the latter. Without that split the second read would list Footstep and Kick
// twice. AddedEarly stays first although its frame, 5, is the highest, so the list is not sorted
// by frame.
TEST(AnimationFile, ReadingAgainReplacesTheFileEventsAndKeepsThoseAddedInCode) {
    const auto bytes = record_bytes("QIANIM", 4, true);
    gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(bytes.size()), gm::buffer_fixed, 1));
    std::memcpy(gm::buffer_get_address(buffer.get()), bytes.data(), bytes.size());
    QIRNO_Animation animation;
    animation.add_event(5, "AddedEarly");
    animation.from_buffer(buffer.get());
    // The read has to stop right after the event block, at byte 356 here, which is also why the
    // buffer must be rewound before it can be read again.
    EXPECT_EQ(gm::buffer_tell(buffer.get()), static_cast<std::int64_t>(bytes.size()));
    gm::buffer_seek(buffer.get(), gm::buffer_seek_start, 0);
    animation.from_buffer(buffer.get());
    std::vector<std::string> names;
    for (const auto& event : animation.events()) names.push_back(event.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"AddedEarly", "Footstep", "Kick"}));
}

// Pins the exact message for each kind of bad header, including the value found and, for faults in
// the data that follows, the byte offset. Each record is otherwise valid, so that the fault named
// is the only one present.
TEST(AnimationFile, HeaderFaultsNameThemselves) {
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Declares parent frames for one node but appends none. The bad durations and rates must
    // therefore be reported before the missing data is, and only a valid pair such as 1e12 and 30
    // gets as far as the size check.
    auto withoutFrames = [](double duration, double tps) {
        return header_bytes("QIANIM", 3, 3, QIRNO_FRAMES_PARENT, duration, tps, 1, 0);
    };
    std::vector<std::uint8_t> modelMagic;
    append_string(modelMagic, "QIRNO");
    modelMagic.insert(modelMagic.end(), {3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // With no flags and no nodes the event count follows the header directly at byte 34, leaving 0
    // bytes from byte 38. The count has to be checked against what is left before it is used to
    // reserve or loop.
    auto hugeEvents = header_bytes("QIANIM", 3, 4, 0, 0.0, 30.0, 0, 0);
    append_u32(hugeEvents, 0xFFFFFFFFu);
    // The frames begin at byte 34 and the NaN is the sixth real, so it sits at 34 + 5 x 4 = 54,
    // the offset the message must give.
    auto nanFrame = header_bytes("QIANIM", 3, 3, QIRNO_FRAMES_WORLD, 1, 30, 1, 0);
    for (int i = 0; i < 8; ++i) append_f32(nanFrame, i == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.5f);
    const std::vector<Case> cases = {
        {"NaN in a frame", nanFrame, "Invalid QIANIM world frame value NaN at byte 54!"},
        {"major 2", header_bytes("QIANIM", 2, 4, 0, 0, 30, 0, 0), "Invalid QIANIM major version 2!"},
        {"legacy major 4", header_bytes("qianim", 4, 0, 0, 0, 30, 0, 0), "Invalid QIANIM major version 4!"},
        {"minor 5", header_bytes("QIANIM", 3, 5, 0, 0, 30, 0, 0), "Invalid QIANIM minor version 5!"},
        {"model magic", modelMagic, "Buffer does not contain a QIANIM!"},
        {"upper-case legacy only", header_bytes("QIAnim", 3, 4, 0, 0, 30, 0, 0), "Buffer does not contain a QIANIM!"},
        {"empty", {}, "Buffer does not contain a QIANIM!"},
        {"NaN duration", withoutFrames(nan, 30), "Invalid QIANIM duration NaN!"},
        {"negative duration", withoutFrames(-2, 30), "Invalid QIANIM duration -2!"},
        {"zero rate with frames", withoutFrames(2, 0), "Invalid QIANIM tics per second 0!"},
        {"rate beyond any sampling", withoutFrames(0, 1e9), "Invalid QIANIM tics per second 1000000000!"},
        {"infinite rate", withoutFrames(0, std::numeric_limits<double>::infinity()),
         "Invalid QIANIM tics per second inf!"},
        {"frames past the end", withoutFrames(1e12, 30),
         "QIANIM duration 1000000000000 needs more frame data than the 0 bytes left at byte 34!"},
        {"event count past the end", hugeEvents,
         "QIANIM event count 4294967295 needs more than the 0 bytes left at byte 38!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(read_error(c.bytes), c.message);
    }
}

// The version is checked before anything is stored. If a rejected major or minor stuck to the
// animation, the next save would write a record that the reader refuses.
TEST(AnimationFile, AVersionFaultChangesNothingAndASaveAfterItReadsBack) {
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"major 4", header_bytes("QIANIM", 4, 4, 0, 0, 30, 0, 0)},
        {"legacy major 4", header_bytes("qianim", 4, 0, 0, 0, 30, 0, 0)},
        {"minor 9", header_bytes("QIANIM", 3, 9, 0, 0, 30, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // read from a 3.2 record, so that a kept version would show
        auto animation = read_animation(record_bytes("QIANIM", 2, false));
        const auto before = write_animation(*animation);
        gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(c.bytes.size()), gm::buffer_fixed, 1));
        std::memcpy(gm::buffer_get_address(buffer.get()), c.bytes.data(), c.bytes.size());
        EXPECT_THROW(animation->from_buffer(buffer.get()), QIRNO_Exception);
        // The position is back at the start after the failure, so the caller can still try the
        // same bytes another way.
        EXPECT_EQ(gm::buffer_tell(buffer.get()), 0);
        EXPECT_EQ(animation->VersionMajor, 3);
        EXPECT_EQ(animation->VersionMinor, 2);
        const auto after = write_animation(*animation);
        EXPECT_EQ(after, before);
        EXPECT_NO_THROW(read_animation(after));
    }
}

// Cuts a 356-byte record at each length from 0 to 355 and reads it into an animation that already
// holds data. Even the 322-byte cut, which has all its frames, must throw because minor 4 promises
// an event count. The target is a 3.2 record without events, so a partly applied read would alter
// the bytes it writes.
TEST(AnimationFile, EveryTruncationThrowsAndLeavesTheAnimationAsItWas) {
    const auto bytes = record_bytes("QIANIM", 4, true);
    auto animation = read_animation(record_bytes("QIANIM", 2, false));
    const auto before = write_animation(*animation);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        // a buffer of exactly the prefix, so the sanitizer sees any read past it
        std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        gm::UniqueBuffer buffer(gm::buffer_create(static_cast<std::int64_t>(size), gm::buffer_fixed, 1));
        // The data pointer of an empty vector may be null, which memcpy does not accept even for a
        // length of zero.
        if (size > 0)
            std::memcpy(gm::buffer_get_address(buffer.get()), prefix.data(), size);
        EXPECT_THROW(animation->from_buffer(buffer.get()), QIRNO_Exception);
        EXPECT_EQ(write_animation(*animation), before);
    }
}

// The three cuts fall inside a header field, the frames and a string. The duration starts at byte
// 10, so 12 bytes hold only two of its eight; 40 bytes leave 6 after the 34-byte header; and
// dropping the last three leaves "Ki" of the final name, which starts five bytes before the end.
TEST(AnimationFile, TruncationMessagesNameTheFieldAndTheOffset) {
    const auto bytes = record_bytes("QIANIM", 4, true);
    EXPECT_EQ(read_error(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 12)),
              "Unexpected end of data reading duration at byte 10!");
    EXPECT_EQ(read_error(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 40)),
              "QIANIM duration 3 needs more frame data than the 6 bytes left at byte 34!");
    EXPECT_EQ(read_error(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 3)),
              "Unexpected end of data reading event name at byte " + std::to_string(bytes.size() - 5) + "!");
}

// The frame count is the duration with its fraction dropped, so 2.7 gives 2 and 0.5 gives 0.
// Without flags no frame data is needed, so even 1e300 is accepted and the count stops at 2 to the
// power 53. A flagged space with no frames is present but empty, while an unflagged one is absent.
TEST(AnimationFile, FramesFollowTheFlagsAndTheTruncatedDuration) {
    struct Case {
        const char* label;
        int spaces;
        double duration;
        std::size_t frames;
    };
    const std::vector<Case> cases = {
        {"fraction dropped", QIRNO_FRAMES_WORLD, 2.7, 2},   {"zero", QIRNO_FRAMES_WORLD, 0.0, 0},
        {"below one", QIRNO_FRAMES_WORLD, 0.5, 0},          {"no flags", 0, 3.0, 3},
        {"no flags, endless", 0, 1e300, 9007199254740992u}, {"other bits kept", QIRNO_FRAMES_WORLD | 8 | 64, 1.0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto bytes = header_bytes("QIANIM", 3, 4, c.spaces, c.duration, 30, 1, 0);
        // Besides matching the flags, this keeps the endless case from trying to append its 2 to
        // the power 53 frames.
        if (c.spaces & QIRNO_FRAMES_WORLD) {
            for (std::size_t i = 0; i < c.frames * 8; ++i) append_f32(bytes, 0.5f);
        }
        // Minor 4 needs its event count even when there are no events.
        append_u32(bytes, 0);
        auto animation = read_animation(bytes);
        EXPECT_EQ(animation->spaces(), c.spaces);
        EXPECT_EQ(animation->frame_count(), c.frames);
        EXPECT_FALSE(animation->frames(QIRNO_FRAMES_PARENT).has_value());
        EXPECT_FALSE(animation->frames(QIRNO_FRAMES_BONE).has_value());
        if (c.spaces & QIRNO_FRAMES_WORLD)
            EXPECT_EQ(animation->frames(QIRNO_FRAMES_WORLD)->size(), c.frames);
        else
            EXPECT_FALSE(animation->frames(QIRNO_FRAMES_WORLD).has_value());
        // The duration is written back with its fraction and the flags with their extra bits 8 and
        // 64, so neither is normalised on the way through.
        EXPECT_EQ(write_animation(*animation), bytes);
    }
}

// Covers the seven non-empty combinations of the three flags, with events on the first and last
// frame.
TEST(AnimationFile, FixturesOfEverySpaceRoundTrip) {
    auto model = arm_model();
    for (int spaces = 1; spaces <= 7; ++spaces) {
        SCOPED_TRACE(spaces);
        auto animation = make_animation(*model, spaces, 4, 30);
        animation->add_event(0, "Start").add_event(3, "Last");
        const auto bytes = write_animation(*animation);
        auto again = read_animation(bytes);
        EXPECT_EQ(write_animation(*again), bytes);
        for (int space : {QIRNO_FRAMES_PARENT, QIRNO_FRAMES_WORLD, QIRNO_FRAMES_BONE}) {
            if (!(spaces & space))
                continue;
            // Exact equality works only because make_animation has already narrowed its reals to
            // single precision.
            for (std::size_t f = 0; f < 4; ++f) EXPECT_EQ(*(*again->frames(space))[f], *(*animation->frames(space))[f]);
        }
    }
}

// The writer checks the whole animation before its first byte, so a refusal leaves the buffer
// position at 0 and no half-written record behind.
TEST(AnimationFile, AWriteThatCannotMatchItsFlagsWritesNothing) {
    auto model = arm_model();
    struct Case {
        const char* label;
        std::function<void(QIRNO_Animation&)> spoil;
        std::string message;
    };
    // Each case breaks one agreement: a flag without its 2 frames, a frame of 8 reals where 4
    // nodes need 32, and a node count that is not whole. Frames are shared and constant, so the
    // second case swaps the pointer instead of resizing the frame.
    const std::vector<Case> cases = {
        {"flag set by hand", [](QIRNO_Animation& a) { a.set_spaces(a.spaces() | QIRNO_FRAMES_WORLD); },
         "Animation has 0 world frames, its duration needs 2!"},
        {"frame too short",
         [](QIRNO_Animation& a) {
             (*a.frames(QIRNO_FRAMES_PARENT))[1] = std::make_shared<const QIRNO_AnimationFrame>(8, 0.0);
         },
         "Animation parent frame 1 holds 8 reals, 32 expected!"},
        {"fractional count", [](QIRNO_Animation& a) { a.set_model_counts(4.5, 3); }, "Invalid QIANIM node count 4.50!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 2, 30);
        c.spoil(*animation);
        gm::UniqueBuffer buffer(gm::buffer_create(1, gm::buffer_grow, 1));
        try {
            animation->to_buffer(buffer.get());
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_EQ(gm::buffer_tell(buffer.get()), 0);
    }
}

// Goes through a real file twice: by the animation's own loader and by a resource manager.
TEST(AnimationFile, TheResourceManagerLoadsQianimFilesAsAnimations) {
    qirno_startup();
    TempDir dir;
    const std::string path = dir.path() + "/walk.qianim";
    auto model = arm_model();
    auto animation = make_animation(*model, QIRNO_FRAMES_PARENT, 3, 30);
    animation->add_event(2, "Footstep");
    animation->to_file(path);
    auto loaded = QIRNO_Animation::from_path(path);
    EXPECT_TRUE(loaded->IsLoaded);
    EXPECT_EQ(loaded->Path, path);
    EXPECT_EQ(loaded->events().size(), 1u);
    EXPECT_EQ(loaded->inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_Resource", "QIRNO_Animation"}));

    try {
        QIRNO_Animation::from_path(dir.path() + "/missing.qianim");
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "File " + dir.path() + "/missing.qianim does not exist!");
    }

    // The manager is told only the path, so the cast shows that it picked the animation type by
    // itself.
    auto manager = std::make_shared<QIRNO_ResourceManager>();
    EXPECT_NE(std::dynamic_pointer_cast<QIRNO_Animation>(manager->load(path)), nullptr);
    qirno_shutdown();
}
