#include "engine/core/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace gm::detail {

std::string read_fault_text(ReadFault fault) {
    switch (fault) {
    case ReadFault::none: return "can be read";
    case ReadFault::missing: return "does not exist";
    case ReadFault::not_regular: return "is not a regular file";
    case ReadFault::unreadable: return "cannot be read";
    case ReadFault::too_large: return "is too large to read";
    }
    return "cannot be read";
}

RegularFile::RegularFile(const std::string& path) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and
    // is refused below; O_NOCTTY: a terminal does not become the process's
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        const int error = errno;
        // a socket cannot be opened at all; it is there, but no file
        fail_(error == ENOENT || error == ENOTDIR ? ReadFault::missing
              : error == ENXIO                    ? ReadFault::not_regular
                                                  : ReadFault::unreadable,
              error);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        fail_(ReadFault::unreadable, errno);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        fail_(ReadFault::not_regular, 0);
        return;
    }
    // reads of a regular file never wait anyway; the flag goes so that a
    // descriptor handed on behaves as a plain one
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::uintmax_t>(info.st_size);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

void RegularFile::fail_(ReadFault fault, int error) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    fault_ = fault;
    error_ = error;
}

std::ptrdiff_t RegularFile::read(void* out, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd_, out, count);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int RegularFile::release() { return std::exchange(fd_, -1); }

ReadFault read_open_regular_file(RegularFile& file, std::vector<std::uint8_t>& bytes, std::uintmax_t limit) {
    try {
        std::vector<std::uint8_t> read;
        // the size stated, so a large file is not copied on as the vector grows
        read.reserve(static_cast<std::size_t>(std::min(file.size(), limit)));
        std::uint8_t chunk[65536];
        while (read.size() < limit) {
            const auto want = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof chunk, limit - read.size()));
            const std::ptrdiff_t got = file.read(chunk, want);
            if (got < 0)
                return ReadFault::unreadable;
            if (got == 0)
                break;
            read.insert(read.end(), chunk, chunk + got);
        }
        bytes = std::move(read);
        return ReadFault::none;
    } catch (const std::bad_alloc&) {
        return ReadFault::too_large;
    } catch (const std::length_error&) {
        return ReadFault::too_large;
    }
}

ReadFault read_regular_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::int64_t maxBytes) {
    RegularFile file(path);
    if (!file.is_open())
        return file.fault();
    return read_open_regular_file(file, bytes, maxBytes < 0 ? UINTMAX_MAX : static_cast<std::uintmax_t>(maxBytes));
}

ReadFault read_regular_file_within(const std::string& path, std::vector<std::uint8_t>& bytes, std::uintmax_t maxBytes) {
    RegularFile file(path);
    if (!file.is_open())
        return file.fault();
    if (file.size() > maxBytes)
        return ReadFault::too_large;
    // a byte past the bound tells a file that grew after it was opened
    std::vector<std::uint8_t> read;
    const std::uintmax_t limit = maxBytes == UINTMAX_MAX ? maxBytes : maxBytes + 1;
    if (const ReadFault fault = read_open_regular_file(file, read, limit); fault != ReadFault::none)
        return fault;
    if (read.size() > maxBytes)
        return ReadFault::too_large;
    bytes = std::move(read);
    return ReadFault::none;
}

} // namespace gm::detail
