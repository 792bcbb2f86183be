#include "qirno/animation/animation.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/byte_reader.hpp"

#include "engine/core/value.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using qirno::detail::ByteReader;

constexpr char magic_current[] = "QIANIM";
constexpr char magic_legacy[] = "qianim";
constexpr std::size_t magic_size = 7; // six letters and the zero byte

// Frames that carry no bytes (flags set, counts 0) cost memory all the same;
// no real animation has this many.
constexpr std::size_t empty_frames_max = std::size_t(1) << 20;

// A transition bakes (TransitionOut + TransitionIn) x the rate frames, each
// as large as a frame of the file: far beyond any sampling rate, a file
// could make a switch of animation allocate without bound.
constexpr double tics_per_second_max = 1000.0;

// The smallest event record: an f64 frame and an empty name.
constexpr std::size_t min_event_bytes = 9;

constexpr std::array<int, 3> frame_spaces{QIRNO_FRAMES_PARENT, QIRNO_FRAMES_WORLD, QIRNO_FRAMES_BONE};

double read_f64(ByteReader& reader, const char* field) {
    // checked as a whole, so the fault names the value's own offset
    if (reader.remaining() < 8)
        reader.skip(8, field);
    const std::uint64_t lo = reader.u32(field);
    const std::uint64_t hi = reader.u32(field);
    const std::uint64_t bits = lo | hi << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool magic_is(const std::uint8_t* bytes, const char* magic) { return std::memcmp(bytes, magic, magic_size) == 0; }

// Reals per frame of a space: 8 for each node (bone) the record names.
std::uint64_t space_reals(int space, std::uint64_t nodes, std::uint64_t bones) {
    return (space == QIRNO_FRAMES_BONE ? bones : nodes) * 8;
}

std::string space_name(int space) {
    switch (space) {
    case QIRNO_FRAMES_PARENT: return "parent";
    case QIRNO_FRAMES_WORLD: return "world";
    default: return "bone";
    }
}

// A count member as the u32 the file stores, or a fault naming it.
std::uint32_t count_to_write(double count, const char* what) {
    if (!(count >= 0.0) || count > 4294967295.0 || count != std::trunc(count))
        throw QIRNO_Exception("Invalid QIANIM " + std::string(what) + " " + gm::string(count) + "!");
    return static_cast<std::uint32_t>(count);
}

} // namespace

QIRNO_Resource& QIRNO_Animation::from_buffer(gm::Buffer buffer) {
    const auto bytes = gm::buffer_get_bytes(buffer);
    const auto start = static_cast<std::size_t>(gm::buffer_tell(buffer));
    ByteReader reader(bytes.data(), bytes.size(), start);

    // 1. magic, the legacy one first; exact and case-sensitive
    bool legacy = false;
    if (reader.remaining() >= magic_size && magic_is(bytes.data() + start, magic_legacy))
        legacy = true;
    else if (!(reader.remaining() >= magic_size && magic_is(bytes.data() + start, magic_current)))
        throw QIRNO_Exception("Buffer does not contain a QIANIM!");
    reader.skip(magic_size, "magic");

    // 2, 3. versions; the message names a wrong one, and the members keep
    // theirs, so that a later save still writes a record this reader takes
    const int major = reader.u8("major version");
    if (major != 3)
        throw QIRNO_Exception("Invalid QIANIM major version " + std::to_string(major) + "!");
    const int minor = legacy ? 0 : reader.u8("minor version");
    if (minor > 4)
        throw QIRNO_Exception("Invalid QIANIM minor version " + std::to_string(minor) + "!");

    // 4. the rest of the header, validated before anything is allocated
    const int spaces = reader.u8("space flags");
    const double duration = read_f64(reader, "duration");
    const double tics = read_f64(reader, "tics per second");
    const std::uint64_t nodes = reader.u32("node count");
    const std::uint64_t bones = reader.u32("bone count");
    if (!std::isfinite(duration) || duration < 0.0)
        throw QIRNO_Exception("Invalid QIANIM duration " + gm::string(duration) + "!");
    const double frameCountReal = duration < 1.0 ? 0.0 : std::trunc(duration);
    if (!std::isfinite(tics) || tics > tics_per_second_max || (frameCountReal > 0.0 && !(tics > 0.0)))
        throw QIRNO_Exception("Invalid QIANIM tics per second " + gm::string(tics) + "!");

    std::uint64_t realsPerFrame = 0;
    bool anySpace = false;
    for (int space : frame_spaces) {
        if (spaces & space) {
            anySpace = true;
            realsPerFrame += space_reals(space, nodes, bones);
        }
    }
    const std::uint64_t bytesPerFrame = realsPerFrame * 4;
    std::size_t frameCount = 0;
    if (anySpace && frameCountReal > 0.0) {
        const double maxFrames =
            bytesPerFrame == 0 ? double(empty_frames_max) : double(reader.remaining() / bytesPerFrame);
        if (frameCountReal > maxFrames) {
            throw QIRNO_Exception("QIANIM duration " + gm::string(duration) + " needs more frame data than the " +
                                  std::to_string(reader.remaining()) + " bytes left at byte " +
                                  std::to_string(reader.position()) + "!");
        }
        frameCount = static_cast<std::size_t>(frameCountReal);
    }

    // 5, 6. the frames, each space a list of separate arrays
    std::array<std::optional<QIRNO_AnimationFrameList>, 3> lists;
    for (std::size_t s = 0; s < frame_spaces.size(); ++s) {
        if (spaces & frame_spaces[s]) {
            lists[s].emplace();
            lists[s]->reserve(frameCount);
        }
    }
    // frames without reals (counts of 0) all share one empty array
    const auto emptyFrame = std::make_shared<const QIRNO_AnimationFrame>();
    for (std::size_t f = 0; f < frameCount; ++f) {
        for (std::size_t s = 0; s < frame_spaces.size(); ++s) {
            if (!lists[s])
                continue;
            const std::size_t count = space_reals(frame_spaces[s], nodes, bones);
            if (count == 0) {
                lists[s]->push_back(emptyFrame);
                continue;
            }
            const std::uint8_t* p = reader.data() + reader.position();
            reader.skip(count * 4, "frames");
            auto frame = std::make_shared<QIRNO_AnimationFrame>(count);
            for (std::size_t i = 0; i < count; ++i) {
                float value;
                std::memcpy(&value, p + i * 4, sizeof value);
                // a transform with NaN or infinity cannot be normalised or drawn
                if (!std::isfinite(value)) {
                    throw QIRNO_Exception("Invalid QIANIM " + space_name(frame_spaces[s]) + " frame value " +
                                          gm::string(double(value)) + " at byte " +
                                          std::to_string(p + i * 4 - reader.data()) + "!");
                }
                (*frame)[i] = value;
            }
            lists[s]->push_back(std::move(frame));
        }
    }

    // 7. events, from minor version 4 on
    std::vector<QIRNO_AnimationEvent> fileEvents;
    if (minor >= 4) {
        const std::size_t eventCount = reader.u32("event count");
        if (eventCount > reader.remaining() / min_event_bytes) {
            throw QIRNO_Exception("QIANIM event count " + std::to_string(eventCount) + " needs more than the " +
                                  std::to_string(reader.remaining()) + " bytes left at byte " +
                                  std::to_string(reader.position()) + "!");
        }
        fileEvents.reserve(eventCount);
        for (std::size_t e = 0; e < eventCount; ++e) {
            const double frame = read_f64(reader, "event frame");
            fileEvents.push_back(QIRNO_AnimationEvent{frame, reader.string("event name"), true});
        }
    }

    // 8. commit: nothing above has touched the animation's data
    VersionMajor = major;
    VersionMinor = minor;
    spaces_ = spaces;
    Duration = duration;
    TicsPerSecond = tics;
    modelNodeCount_ = static_cast<double>(nodes);
    modelBoneCount_ = static_cast<double>(bones);
    framesParent_ = std::move(lists[0]);
    framesWorld_ = std::move(lists[1]);
    framesBone_ = std::move(lists[2]);
    // a re-read replaces the previous file's events; those added in code stay
    std::erase_if(events_, [](const QIRNO_AnimationEvent& event) { return event.FromFile; });
    events_.insert(events_.end(), std::make_move_iterator(fileEvents.begin()),
                   std::make_move_iterator(fileEvents.end()));
    gm::buffer_seek(buffer, gm::buffer_seek_start, static_cast<std::int64_t>(reader.position()));
    IsLoaded = true;
    return *this;
}

QIRNO_Resource& QIRNO_Animation::to_buffer(gm::Buffer buffer) {
    const std::uint32_t nodes = count_to_write(modelNodeCount_, "node count");
    const std::uint32_t bones = count_to_write(modelBoneCount_, "bone count");
    const std::size_t frameCount = frame_count();

    // check every frame first, so that a refused write writes nothing
    for (int space : frame_spaces) {
        if (!(spaces_ & space))
            continue;
        const auto& list = frames(space);
        const std::size_t have = list ? list->size() : 0;
        if (have < frameCount) {
            throw QIRNO_Exception("Animation has " + std::to_string(have) + " " + space_name(space) +
                                  " frames, its duration needs " + std::to_string(frameCount) + "!");
        }
        const std::size_t expected = space_reals(space, nodes, bones);
        for (std::size_t f = 0; f < frameCount; ++f) {
            const auto& frame = (*list)[f];
            const std::size_t size = frame ? frame->size() : 0;
            if (size != expected) {
                throw QIRNO_Exception("Animation " + space_name(space) + " frame " + std::to_string(f) + " holds " +
                                      std::to_string(size) + " reals, " + std::to_string(expected) + " expected!");
            }
        }
    }

    // events are only read back from 3.4 records, so a record that has any
    // becomes one
    const bool eventBlock = VersionMinor >= 4 || !events_.empty();
    if (eventBlock && VersionMinor < 4)
        VersionMinor = 4;

    gm::buffer_write(buffer, gm::buffer_string, magic_current);
    gm::buffer_write(buffer, gm::buffer_u8, VersionMajor);
    gm::buffer_write(buffer, gm::buffer_u8, VersionMinor);
    gm::buffer_write(buffer, gm::buffer_u8, spaces_);
    gm::buffer_write(buffer, gm::buffer_f64, Duration);
    gm::buffer_write(buffer, gm::buffer_f64, TicsPerSecond);
    gm::buffer_write(buffer, gm::buffer_u32, nodes);
    gm::buffer_write(buffer, gm::buffer_u32, bones);
    // without a space the duration stores nothing, however long it is
    const std::size_t framesStored =
        (spaces_ & (QIRNO_FRAMES_PARENT | QIRNO_FRAMES_WORLD | QIRNO_FRAMES_BONE)) != 0 ? frameCount : 0;
    for (std::size_t f = 0; f < framesStored; ++f) {
        for (int space : frame_spaces) {
            if (!(spaces_ & space))
                continue;
            for (double value : *(*frames(space))[f]) gm::buffer_write(buffer, gm::buffer_f32, value);
        }
    }
    if (eventBlock) {
        gm::buffer_write(buffer, gm::buffer_u32, static_cast<double>(events_.size()));
        for (const auto& event : events_) {
            gm::buffer_write(buffer, gm::buffer_f64, event.Frame);
            gm::buffer_write(buffer, gm::buffer_string, event.Name);
        }
    }
    return *this;
}
