#pragma once

// Opening a file for reading that never waits on what is not a file. A plain
// open of a FIFO blocks until something writes to it, and one of a device
// may; so the open here does not wait, and whatever it found is refused
// unless it is a regular file, before a byte is read. The check is made on
// the open descriptor, so nothing can be swapped in between. Touches no
// engine state: worker threads read through it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gm::detail {

// Why a file could not be opened for reading.
enum class ReadFault {
    none,
    missing,     // nothing at the path (or a folder on the way is not one)
    not_regular, // a folder, a FIFO, a device or a socket
    unreadable,  // there, but the open or a read failed (see the errno kept)
    too_large,   // more bytes than the read takes, or than memory can hold
};

// "does not exist", "is not a regular file", "cannot be read", "is too large
// to read": the fault as the end of a sentence about the file.
std::string read_fault_text(ReadFault fault);

// A regular file open for reading, or the reason it is not. The path is
// taken as it is (not resolved against the working folder).
class RegularFile {
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool is_open() const { return fd_ >= 0; }
    ReadFault fault() const { return fault_; }
    // The errno behind an unreadable file; 0 otherwise.
    int error() const { return error_; }
    // The size when opened; a file that changes meanwhile reads as it is.
    std::uintmax_t size() const { return size_; }

    // Reads up to count bytes into out (which holds at least that many);
    // returns the bytes read, 0 at the end, -1 on a failure (errno set).
    std::ptrdiff_t read(void* out, std::size_t count);
    // The open descriptor (-1 when none), still the object's to close.
    int descriptor() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it; the object is
    // then closed.
    int release();

private:
    void fail_(ReadFault fault, int error);

    int fd_ = -1;
    ReadFault fault_ = ReadFault::none;
    int error_ = 0;
    std::uintmax_t size_ = 0;
};

// Reads at most `limit` bytes of the open file, from where it stands, into
// bytes (replacing what it held). On a fault bytes is left as it was; a file
// whose bytes memory cannot hold is too_large, not an abort.
ReadFault read_open_regular_file(RegularFile& file, std::vector<std::uint8_t>& bytes, std::uintmax_t limit);
// Reads at most maxBytes (-1: all) from the start of the regular file at
// path into bytes (replacing what it held). On a fault bytes is left as it
// was; a file whose bytes memory cannot hold is too_large.
ReadFault read_regular_file(const std::string& path, std::vector<std::uint8_t>& bytes, std::int64_t maxBytes = -1);
// Reads the whole regular file at path into bytes, as read_regular_file; a
// file of more than maxBytes is too_large, refused by the size the open file
// states before a byte is read, and again should it grow past maxBytes as it
// is read.
ReadFault read_regular_file_within(const std::string& path, std::vector<std::uint8_t>& bytes, std::uintmax_t maxBytes);

} // namespace gm::detail
