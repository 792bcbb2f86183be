#pragma once

// The engine's byte buffers: typed little-endian reads and writes at a
// position that advances, peeks and pokes at an offset, copies, and files.
//
// Kinds:
//  - buffer_fixed: the size never changes; a write past the end is a gm::Error.
//  - buffer_grow: a write past the end doubles the size (from at least 1)
//    until the write fits, the new bytes 0; buffer_get_size gives that
//    allocated size, and buffer_save writes all of it.
//  - buffer_wrap: positions run on modulo the size; reads and writes wrap to
//    the start.
//  - buffer_fast: a fixed buffer (the engine's byte-only fast path is not
//    needed here).
// Any read past the end of any buffer that does not wrap is a gm::Error
// naming the buffer, the position and the size; nothing reads or writes
// outside the bytes that are there. A handle that names no buffer is a
// gm::Error as well.
//
// Size limit: no buffer is ever larger than buffer_size_max bytes. Creating
// or resizing past it, growing past it (a far poke into a growing buffer)
// and copying a run longer than it are a gm::Error naming the limit, raised
// before anything is allocated; an allocation the system refuses below the
// limit is a gm::Error too. Offsets may be any int64: a wrap buffer takes
// them modulo its size, the other kinds find them past the end.
//
// Alignment: before each typed read or write (buffer_read, buffer_write,
// not peek and poke) the position is rounded up to a multiple of the
// buffer's alignment. Alignment 1, which the library uses, never pads.

#include "engine/core/buffer_fwd.hpp"
#include "engine/core/handle.hpp"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>

namespace gm {

// 2 GiB.
inline constexpr std::int64_t buffer_size_max = std::int64_t(1) << 31;

inline constexpr int buffer_fixed = 0;
inline constexpr int buffer_grow = 1;
inline constexpr int buffer_wrap = 2;
inline constexpr int buffer_fast = 3;

inline constexpr int buffer_u8 = 1;
inline constexpr int buffer_s8 = 2;
inline constexpr int buffer_u16 = 3;
inline constexpr int buffer_s16 = 4;
inline constexpr int buffer_u32 = 5;
inline constexpr int buffer_s32 = 6;
inline constexpr int buffer_f16 = 7;
inline constexpr int buffer_f32 = 8;
inline constexpr int buffer_f64 = 9;
inline constexpr int buffer_bool = 10;
inline constexpr int buffer_string = 11;
inline constexpr int buffer_u64 = 12;
inline constexpr int buffer_text = 13;

inline constexpr int buffer_seek_start = 0;
inline constexpr int buffer_seek_relative = 1;
inline constexpr int buffer_seek_end = 2;

// size >= 0 bytes, all 0; alignment >= 1. A wrap buffer needs size >= 1.
Buffer buffer_create(std::int64_t size, int kind, int alignment);
// Deleting a buffer that does not exist does nothing.
void buffer_delete(Buffer buffer);
// A buffer deleted when it goes out of scope.
using UniqueBuffer = UniqueHandle<Buffer, buffer_delete>;
bool buffer_exists(Buffer buffer);

// Numeric types: the value is truncated toward zero and wrapped to the
// type's width for the integer types (NaN, infinities and magnitudes of 2^63
// and more give 0), rounded to the type for f16 and f32; buffer_bool writes 1
// for any value other than 0. A string type here is a gm::Error.
void buffer_write(Buffer buffer, int type, double value);
// An integer (a literal 0 included) is a number, converted to double as the
// number overload takes it, never a null text.
template <std::integral T>
void buffer_write(Buffer buffer, int type, T value) {
    buffer_write(buffer, type, static_cast<double>(value));
}
// buffer_string writes the text and a terminating 0 byte, buffer_text the
// text alone. A numeric type here is a gm::Error.
void buffer_write(Buffer buffer, int type, const std::string& text);
void buffer_write(Buffer buffer, int type, const char* text);
// Numeric types only.
double buffer_read(Buffer buffer, int type);
// buffer_string reads up to and past a 0 byte (a missing terminator is a
// read past the end); buffer_text reads up to a 0 byte or the end.
std::string buffer_read_string(Buffer buffer, int type);

// As buffer_read and buffer_write, at a byte offset, leaving the position as
// it is and without alignment.
double buffer_peek(Buffer buffer, std::int64_t offset, int type);
std::string buffer_peek_string(Buffer buffer, std::int64_t offset, int type);
void buffer_poke(Buffer buffer, std::int64_t offset, int type, double value);
void buffer_poke(Buffer buffer, std::int64_t offset, int type, const std::string& text);

// Moves the position to base + offset, clamped to [0, size] (wrapped into
// [0, size) for a wrap buffer). The sum saturates rather than overflows.
void buffer_seek(Buffer buffer, int base, std::int64_t offset);
std::int64_t buffer_tell(Buffer buffer);
std::int64_t buffer_get_size(Buffer buffer);
int buffer_get_type(Buffer buffer);
int buffer_get_alignment(Buffer buffer);
// New bytes are 0; the position is clamped to the new size.
void buffer_resize(Buffer buffer, std::int64_t newSize);

// Copies size bytes of src from srcOffset into dest at destOffset. The
// source run must lie inside src (a wrap source runs round as often as size
// asks, up to buffer_size_max bytes); dest grows, wraps or throws as a write
// would. src and dest may be the same buffer.
void buffer_copy(Buffer src, std::int64_t srcOffset, std::int64_t size, Buffer dest, std::int64_t destOffset);
// Writes value of type over and over from offset for size bytes, stopping at
// the end of the buffer; a value that does not fit whole at the end is not
// written.
void buffer_fill(Buffer buffer, std::int64_t offset, int type, double value, std::int64_t size);
// Bytes of one value of a type; 0 for buffer_string and buffer_text.
int buffer_sizeof(int type);

// A new growing buffer (alignment 1, position 0) holding the file's bytes;
// a none handle when the file cannot be read. A file larger than
// buffer_size_max is a gm::Error, raised before it is read.
Buffer buffer_load(const std::string& path);
// Reads the file into an existing buffer from offset; false when the file
// cannot be read. The buffer grows, wraps or throws as a write would.
bool buffer_load_ext(Buffer buffer, const std::string& path, std::int64_t offset);
// Writes the whole buffer (whatever the position); false on failure. Every
// save replaces the file through a temporary file beside it, so a failed one
// leaves the old file as it was.
bool buffer_save(Buffer buffer, const std::string& path);
// Writes size bytes from offset; the run must lie inside the buffer.
bool buffer_save_ext(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size);

// The buffer's bytes, for other engine parts and fast readers. Valid until
// the buffer is resized, grows or is deleted.
std::span<std::uint8_t> buffer_get_bytes(Buffer buffer);
std::uint8_t* buffer_get_address(Buffer buffer);

} // namespace gm
