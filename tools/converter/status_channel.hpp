#pragma once

#include <chrono>
#include <optional>
#include <string>

// The converter program tells the library that started it the status of
// its conversion on a pipe of its own, one byte as it exits (after
// commit_notice when it began to put its files in place), so that the
// status does not depend on how the game handles the end of a child
// process: a game that ignores SIGCHLD, or reaps every child itself, leaves
// no exit code to read. The library hands the program the pipe's write end
// at status_channel_descriptor and names that descriptor in
// status_channel_variable. A program run by hand has no channel; its exit
// code alone is its status.

namespace qirno_converter {

inline constexpr const char* status_channel_variable = "QIRNO_CONVERTER_STATUS_FD";
inline constexpr int status_channel_descriptor = 3;
// Told before the program touches a file it replaces: from then on it ends
// on its own, with the outcome of putting its files in place, and the
// library waits for that past the time limit. No status has this value.
inline constexpr unsigned char commit_notice = 0xC0;

// The library's side: the pipe, both ends closed on exec and above
// status_channel_descriptor, so that no file action of the spawn lands on
// them and no other child of the game holds them.
class StatusChannel {
public:
    // Opens the pipe; is_open() tells whether it could be (errno says why).
    StatusChannel();
    ~StatusChannel();
    StatusChannel(const StatusChannel&) = delete;
    StatusChannel& operator=(const StatusChannel&) = delete;

    bool is_open() const { return reader_ >= 0 && writer_ >= 0; }
    // The write end, for the program to get as status_channel_descriptor.
    int writer() const { return writer_; }

    // Closes the library's copy of the write end once the program holds its
    // own, so that the pipe closes when the program ends.
    void close_writer();

    // Reads what the program tells until the pipe closes, true, or until
    // `deadline`, false.
    bool read_until(std::chrono::steady_clock::time_point deadline);

    // The status the program told: its one byte, after the commit notice or
    // alone, or nothing when it told none (it crashed, or is no converter
    // program of ours) or more.
    std::optional<int> status() const;
    // Whether the program told that its commit is under way.
    bool committing() const;

private:
    int reader_ = -1;
    int writer_ = -1;
    // the first bytes told
    std::string told_;
};

} // namespace qirno_converter
