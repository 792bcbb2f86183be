/*
 * Gathers a child's status bytes from a pipe: the constructor opens it, read_until appends to
 * told_, and committing and status decode that. close_writer must come before reading, or this
 * process's own copy keeps the end of file from arriving. told_ persists, so a later read_until
 * adds to it.
 */
#include "tools/converter/status_channel.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qirno_converter {

namespace {

int lifted(int descriptor) {
    // Takes the lowest free descriptor from 4 up; the original is closed even when this fails.
    const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, status_channel_descriptor + 1);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return moved;
}

} // namespace

StatusChannel::StatusChannel() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return;
    reader_ = lifted(ends[0]);
    writer_ = lifted(ends[1]);
}

StatusChannel::~StatusChannel() {
    close_writer();
    if (reader_ >= 0)
        ::close(reader_);
}

void StatusChannel::close_writer() {
    if (writer_ >= 0)
        ::close(writer_);
    writer_ = -1;
}

bool StatusChannel::read_until(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        pollfd watch{reader_, POLLIN, 0};
        // The 1 offsets the cast's truncation: 0.4 ms left waits 1 ms instead of spinning on zero.
        const int ready = ::poll(&watch, 1, int(std::min<long long>(left.count() + 1, 1000)));
        // the wait for the process itself takes over
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready <= 0)
            continue;
        char bytes[16];
        const ssize_t got = ::read(reader_, bytes, sizeof bytes);
        if (got == 0 || (got < 0 && errno != EINTR))
            return true;
        // Once 16 bytes are held, further ones are drained but dropped.
        if (got > 0 && told_.size() < sizeof bytes)
            told_.append(bytes, std::size_t(got));
    }
}

bool StatusChannel::committing() const {
    return !told_.empty() && static_cast<unsigned char>(told_[0]) == commit_notice;
}

std::optional<int> StatusChannel::status() const {
    const std::size_t first = committing() ? 1 : 0;
    // 0xC0 then 0x02 gives 2; 0xC0 alone gives nothing.
    if (told_.size() != first + 1)
        return std::nullopt;
    return int(static_cast<unsigned char>(told_[first]));
}

} // namespace qirno_converter
