/*
 * Keeps byte buffers in a pool and reads and writes typed values, strings and files in them.
 * Public calls look the buffer up by id and hand a position to shared helpers: numbers pass
 * through encode and decode, and the bytes move through put and get, which apply the rules of the
 * buffer's kind. Sequential calls first align the stored position and store the new one only on
 * success, while peek, poke and fill leave it alone. Lengths are compared by subtraction, so that
 * huge offsets cannot overflow a sum.
 */
#include "engine/core/buffer.hpp"

#include "engine/core/buffer_data.hpp"
#include "engine/core/buffer_store.hpp"
#include "engine/core/core_state.hpp"
#include "engine/core/error.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/files.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

namespace gm {

namespace {

using detail::BufferData;

detail::Pool<BufferData>& buffers() { return detail::core_state().buffers; }

std::int64_t size_of(const BufferData& b) { return static_cast<std::int64_t>(b.bytes.size()); }

// Throws on every path, and noreturn lets callers such as read_text end with it instead of a
// return value.
[[noreturn]] void fail(const char* function, Buffer buffer, const std::string& what) {
    throw Error(std::string(function) + ": buffer " + std::to_string(buffer.id) + ": " + what);
}

[[noreturn]] void past_end(const char* function, Buffer buffer, const BufferData& b, std::int64_t position,
                           std::int64_t count, const char* action) {
    fail(function, buffer,
         std::string(action) + " of " + std::to_string(count) + " bytes at position " + std::to_string(position) +
             " passes the end (size " + std::to_string(size_of(b)) + ")");
}

std::string past_limit(const std::string& what) {
    return what + " passes the engine's buffer size limit of " + std::to_string(buffer_size_max) + " bytes";
}

// Resizes the store, turning a refused allocation into an error rather than
// letting std::bad_alloc out of the engine.
void resize_bytes(const char* function, Buffer buffer, BufferData& b, std::int64_t size) {
    try {
        // Added bytes are 0. If the allocation is refused the vector keeps its old size and
        // contents, so the buffer is still usable after the error.
        b.bytes.resize(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        fail(function, buffer, "the system refuses to allocate " + std::to_string(size) + " bytes");
    }
}

bool is_string_type(int type) { return type == buffer_string || type == buffer_text; }

// Serves as the validity check for a type as well: an unknown one throws, while the two string
// types give 0 because their length depends on the text.
int type_size(const char* function, int type) {
    switch (type) {
    case buffer_u8:
    case buffer_s8:
    case buffer_bool: return 1;
    case buffer_u16:
    case buffer_s16:
    case buffer_f16: return 2;
    case buffer_u32:
    case buffer_s32:
    case buffer_f32: return 4;
    case buffer_f64:
    case buffer_u64: return 8;
    case buffer_string:
    case buffer_text: return 0;
    default: throw Error(std::string(function) + ": unknown buffer data type " + std::to_string(type));
    }
}

// Positions stay within [0, buffer_size_max] and alignments are ints, so the
// rounding cannot overflow.
std::int64_t align_up(const BufferData& b, std::int64_t position) {
    std::int64_t a = b.alignment;
    std::int64_t p = (position + a - 1) / a * a;
    // In a ring the rounded position can reach the size or pass it: with 10 bytes and alignment 4,
    // position 9 rounds to 12 and wraps to 2. The test for an empty store keeps the modulo from
    // dividing by zero.
    if (b.kind == buffer_wrap && !b.bytes.empty()) {
        p %= size_of(b);
    }
    return p;
}

// Makes room for count bytes at position: doubles a growing buffer until the
// write fits (the last step stops at the limit), refuses a write past the end
// of a fixed one. Wrap buffers need no room.
void make_room(const char* function, Buffer buffer, BufferData& b, std::int64_t position, std::int64_t count) {
    if (position < 0) {
        fail(function, buffer, "negative offset " + std::to_string(position));
    }
    if (count > buffer_size_max) {
        fail(function, buffer, past_limit("a write of " + std::to_string(count) + " bytes"));
    }
    // The size less a non-negative position cannot overflow, where position + count could. A
    // position past the end makes the difference negative, so even a count of 0 does not fit
    // there.
    if (b.kind == buffer_wrap || count <= size_of(b) - position) {
        return;
    }
    if (b.kind != buffer_grow) {
        past_end(function, buffer, b, position, count, "write");
    }
    if (position > buffer_size_max - count) {
        fail(function, buffer,
             past_limit("growing for a write of " + std::to_string(count) + " bytes at position " +
                        std::to_string(position)));
    }
    std::int64_t need = position + count;
    // Starts from at least 1, since doubling 0 would never end. A 3-byte buffer that needs 10 goes
    // 3, 6, 12. The limit check above keeps need within buffer_size_max, so the loop ends even
    // when the last step is cut to the limit.
    std::int64_t size = std::max<std::int64_t>(size_of(b), 1);
    while (size < need) {
        size = std::min(size * 2, buffer_size_max);
    }
    resize_bytes(function, buffer, b, size);
}

// Writes count bytes at position (modulo the size in a wrap buffer) and
// returns the position after them.
std::int64_t put(const char* function, Buffer buffer, BufferData& b, std::int64_t position, const std::uint8_t* data,
                 std::int64_t count) {
    // Comes before any byte is copied, so a refused write changes nothing. It may reallocate
    // b.bytes, so data must not point into this buffer.
    make_room(function, buffer, b, position, count);
    if (b.kind == buffer_wrap) {
        const std::int64_t size = size_of(b);
        const std::int64_t end = (position % size + count % size) % size;
        // of a run longer than the ring only its last size bytes stay
        std::int64_t skip = count > size ? count - size : 0;
        // Each term is reduced before adding, which keeps the sum below twice the size. With size
        // 4, position 3 and count 6, skip is 2 and at is 1: three bytes go to 1..3, the last one
        // to 0, and the returned end is 1.
        std::int64_t at = (position % size + skip % size) % size;
        for (std::int64_t done = skip; done < count;) {
            std::int64_t n = std::min(count - done, size - at);
            std::memcpy(b.bytes.data() + at, data + done, static_cast<std::size_t>(n));
            done += n;
            at = 0;
        }
        return end;
    }
    // An empty vector may give a null data pointer, which memcpy should not be handed even for 0
    // bytes.
    if (count > 0) {
        std::memcpy(b.bytes.data() + position, data, static_cast<std::size_t>(count));
    }
    return position + count;
}

std::int64_t get(const char* function, Buffer buffer, const BufferData& b, std::int64_t position, std::uint8_t* out,
                 std::int64_t count) {
    if (position < 0) {
        fail(function, buffer, "negative offset " + std::to_string(position));
    }
    if (b.kind == buffer_wrap) {
        const std::int64_t size = size_of(b);
        std::int64_t at = position % size;
        const std::int64_t end = (at + count % size) % size;
        // A read longer than the ring goes round again and repeats bytes: with size 4, position 3
        // and count 6 it takes bytes 3, 0, 1, 2, 3, 0 and ends at 1.
        for (std::int64_t done = 0; done < count;) {
            std::int64_t n = std::min(count - done, size - at);
            std::memcpy(out + done, b.bytes.data() + at, static_cast<std::size_t>(n));
            done += n;
            at = 0;
        }
        return end;
    }
    // Checked before the copy, so a failed read leaves out untouched and the caller's position
    // where it was.
    if (count > size_of(b) - position) {
        past_end(function, buffer, b, position, count, "read");
    }
    if (count > 0) {
        std::memcpy(out, b.bytes.data() + position, static_cast<std::size_t>(count));
    }
    return position + count;
}

// ---- encoding -------------------------------------------------------------

std::uint64_t to_integer_bits(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    double t = std::trunc(value);
    // These values do not fit a signed 64-bit integer, and converting them through one, as the
    // last line does, would be undefined.
    if (t >= 9223372036854775808.0 && t < 18446744073709551616.0) {
        return static_cast<std::uint64_t>(t); // the upper half of u64
    }
    if (std::fabs(t) >= 9223372036854775808.0) {
        return 0;
    }
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(t));
}

// Rebiases the exponent from 127 to 15 and cuts the mantissa from 23 bits to 10, rounding to
// nearest with ties to even. 1.0 has exponent 127, so e is 15 and the result 0x3C00. Too large a
// value becomes infinity, too small a one a zero; both keep their sign.
std::uint16_t float_to_half(float f) {
    std::uint32_t x;
    std::memcpy(&x, &f, 4);
    std::uint32_t sign = (x >> 16) & 0x8000u;
    std::uint32_t exponent = (x >> 23) & 0xFFu;
    std::uint32_t mantissa = x & 0x7FFFFFu;
    if (exponent == 0xFF) { // inf or NaN
        return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    }
    int e = static_cast<int>(exponent) - 127 + 15;
    if (e >= 31) {
        return static_cast<std::uint16_t>(sign | 0x7C00u);
    }
    if (e <= 0) {
        if (e < -10) {
            return static_cast<std::uint16_t>(sign);
        }
        // subnormal half: shift the mantissa with its implicit bit, rounding half to even
        std::uint32_t m = mantissa | 0x800000u;
        // The shift runs from 14 at e = 0 to 24 at e = -10. At 24 nothing is left in half and only
        // rounding decides: exactly halfway stays 0, anything above gives the smallest subnormal,
        // 1.
        int shift = 14 - e;
        std::uint32_t half = m >> shift;
        std::uint32_t rest = m & ((1u << shift) - 1);
        std::uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u))) {
            ++half;
        }
        return static_cast<std::uint16_t>(sign | half);
    }
    std::uint32_t half = sign | (static_cast<std::uint32_t>(e) << 10) | (mantissa >> 13);
    // The 13 bits that do not fit decide the rounding. For 65520 half is 0x7BFF and rest exactly
    // 0x1000; half is odd, so it goes up to 0x7C00, infinity.
    std::uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) {
        ++half; // a carry into the exponent is the right result, up to inf
    }
    return static_cast<std::uint16_t>(half);
}

float half_to_float(std::uint16_t h) {
    std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    std::uint32_t exponent = (h >> 10) & 0x1Fu;
    std::uint32_t mantissa = h & 0x3FFu;
    std::uint32_t x;
    if (exponent == 0x1F) {
        x = sign | 0x7F800000u | (mantissa << 13);
    } else if (exponent != 0) {
        x = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        x = sign;
    } else {
        // subnormal half: normalise
        int e = -1;
        do {
            ++e;
            mantissa <<= 1;
        } while ((mantissa & 0x400u) == 0);
        // e counts the shifts after the first that bring the leading bit up to 0x400. The smallest
        // half, mantissa 1, takes ten shifts, so e is 9 and the exponent 103, which is 2 to the
        // power -24. The leading bit is then masked off, as a float implies it.
        x = sign | (static_cast<std::uint32_t>(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float f;
    std::memcpy(&f, &x, 4);
    return f;
}

// Writes the value to out and returns its byte count, at most 8, so out needs room for 8. Signed
// and unsigned types of one width share their bits; only decode tells them apart. A string type
// writes nothing and returns 0.
int encode(int type, double value, std::uint8_t* out) {
    std::uint64_t bits = 0;
    int n = 0;
    switch (type) {
    case buffer_u8:
    case buffer_s8:
        bits = to_integer_bits(value);
        n = 1;
        break;
    case buffer_bool:
        bits = value != 0.0 ? 1 : 0;
        n = 1;
        break;
    case buffer_u16:
    case buffer_s16:
        bits = to_integer_bits(value);
        n = 2;
        break;
    case buffer_f16:
        bits = float_to_half(static_cast<float>(value));
        n = 2;
        break;
    case buffer_u32:
    case buffer_s32:
        bits = to_integer_bits(value);
        n = 4;
        break;
    case buffer_f32: {
        float f = static_cast<float>(value);
        std::uint32_t x;
        std::memcpy(&x, &f, 4);
        bits = x;
        n = 4;
        break;
    }
    case buffer_f64:
        std::memcpy(&bits, &value, 8);
        n = 8;
        break;
    case buffer_u64:
        bits = to_integer_bits(value);
        n = 8;
        break;
    default: break;
    }
    // Shifting puts the lowest byte first whatever the machine's own byte order: 258 as u16 is
    // stored as 2, 1.
    for (int i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return n;
}

double decode(int type, const std::uint8_t* in) {
    auto le = [in](int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            v |= static_cast<std::uint64_t>(in[i]) << (8 * i);
        }
        return v;
    };
    switch (type) {
    case buffer_u8: return static_cast<double>(in[0]);
    case buffer_s8: return static_cast<double>(static_cast<std::int8_t>(in[0]));
    case buffer_bool: return in[0] != 0 ? 1.0 : 0.0;
    case buffer_u16: return static_cast<double>(static_cast<std::uint16_t>(le(2)));
    // Narrowing to 16 unsigned bits first and then reading them as signed restores the sign: FF FF
    // is 65535 and becomes -1. The 32-bit case works alike.
    case buffer_s16: return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(le(2))));
    case buffer_f16: return static_cast<double>(half_to_float(static_cast<std::uint16_t>(le(2))));
    case buffer_u32: return static_cast<double>(static_cast<std::uint32_t>(le(4)));
    case buffer_s32: return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(le(4))));
    case buffer_f32: {
        auto x = static_cast<std::uint32_t>(le(4));
        float f;
        std::memcpy(&f, &x, 4);
        return static_cast<double>(f);
    }
    case buffer_f64: {
        std::uint64_t x = le(8);
        double d;
        std::memcpy(&d, &x, 8);
        return d;
    }
    // A double holds 53 significant bits, so larger integers can come back rounded.
    case buffer_u64: return static_cast<double>(le(8));
    default: return 0.0;
    }
}

int numeric_size(const char* function, int type) {
    int n = type_size(function, type);
    if (n == 0) {
        throw Error(std::string(function) + ": buffer_string and buffer_text take a string, not a number");
    }
    return n;
}

void require_string_type(const char* function, int type) {
    // Called for its throw alone: an unknown type is reported as unknown, not as a number type
    // given a string.
    type_size(function, type);
    if (!is_string_type(type)) {
        throw Error(std::string(function) + ": a string needs buffer_string or buffer_text, not type " +
                    std::to_string(type));
    }
}

std::int64_t write_number(const char* function, Buffer buffer, BufferData& b, std::int64_t position, int type,
                          double value) {
    numeric_size(function, type);
    std::uint8_t bytes[8];
    int n = encode(type, value, bytes);
    return put(function, buffer, b, position, bytes, n);
}

std::int64_t write_text(const char* function, Buffer buffer, BufferData& b, std::int64_t position, int type,
                        const std::string& text) {
    require_string_type(function, type);
    std::int64_t p = put(function, buffer, b, position, reinterpret_cast<const std::uint8_t*>(text.data()),
                         static_cast<std::int64_t>(text.size()));
    // The terminator goes where the text ended, which in a ring may be past the wrap. "ab" written
    // at 0 of a longer buffer returns 3 as buffer_string and 2 as buffer_text.
    if (type == buffer_string) {
        std::uint8_t zero = 0;
        p = put(function, buffer, b, p, &zero, 1);
    }
    return p;
}

double read_number(const char* function, Buffer buffer, const BufferData& b, std::int64_t& position, int type) {
    int n = numeric_size(function, type);
    std::uint8_t bytes[8];
    // position is assigned only once get has returned, so a read that throws does not move it.
    position = get(function, buffer, b, position, bytes, n);
    return decode(type, bytes);
}

std::string read_text(const char* function, Buffer buffer, const BufferData& b, std::int64_t& position, int type) {
    require_string_type(function, type);
    if (position < 0) {
        fail(function, buffer, "negative offset " + std::to_string(position));
    }
    std::int64_t size = size_of(b);
    std::string text;
    if (b.kind == buffer_wrap) {
        const std::int64_t start = position % size;
        // One lap at most, so a ring without a 0 byte cannot loop forever. In that case
        // buffer_text yields the whole ring and leaves position alone, since a full lap ends where
        // it began.
        for (std::int64_t i = 0; i < size; ++i) {
            char c = static_cast<char>(b.bytes[static_cast<std::size_t>((start + i) % size)]);
            if (c == '\0') {
                position = (start + i + 1) % size;
                return text;
            }
            text += c;
        }
        if (type == buffer_text) {
            return text;
        }
        fail(function, buffer, "no terminating 0 byte for a string at position " + std::to_string(position));
    }
    // Alignment can put position past the end: with size 5 and alignment 4, position 5 rounds to
    // 8. The loop then does not run, buffer_text gives an empty text and sets position back to the
    // size, and buffer_string fails.
    for (std::int64_t p = position; p < size; ++p) {
        char c = static_cast<char>(b.bytes[static_cast<std::size_t>(p)]);
        if (c == '\0') {
            position = p + 1;
            return text;
        }
        text += c;
    }
    if (type == buffer_text) {
        position = size;
        return text;
    }
    fail(function, buffer,
         "read of a string at position " + std::to_string(position) +
             " finds no terminating 0 byte before the end (size " + std::to_string(size) + ")");
}

} // namespace

Buffer buffer_create(std::int64_t size, int kind, int alignment) {
    if (size < 0) {
        throw Error("buffer_create: negative size " + std::to_string(size));
    }
    // A range test, so the kind constants must keep their values between buffer_fixed and
    // buffer_fast.
    if (kind < buffer_fixed || kind > buffer_fast) {
        throw Error("buffer_create: unknown buffer kind " + std::to_string(kind));
    }
    // align_up and buffer_fill divide by the alignment, so 0 must not get in.
    if (alignment < 1) {
        throw Error("buffer_create: alignment " + std::to_string(alignment) + " is below 1");
    }
    // Positions in a ring are taken modulo its size, so a size of 0 would divide by zero.
    // buffer_resize keeps the same rule.
    if (kind == buffer_wrap && size == 0) {
        throw Error("buffer_create: a wrap buffer needs a size of at least 1");
    }
    if (size > buffer_size_max) {
        throw Error("buffer_create: " + past_limit("a size of " + std::to_string(size) + " bytes"));
    }
    BufferData b;
    b.kind = kind;
    b.alignment = alignment;
    try {
        b.bytes.assign(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        throw Error("buffer_create: the system refuses to allocate " + std::to_string(size) + " bytes");
    }
    return Buffer(buffers().add(std::move(b)));
}

void buffer_delete(Buffer buffer) { detail::erase_if_alive(&detail::CoreState::buffers, buffer.id); }

bool buffer_exists(Buffer buffer) { return detail::exists_if_alive(&detail::CoreState::buffers, buffer.id); }

void buffer_write(Buffer buffer, int type, double value) {
    BufferData& b = buffers().get(buffer.id, "buffer_write");
    // Alignment applies before the write, not after: with alignment 4, a u8 written at 0 leaves
    // the position at 1, and the next u8 goes to 4. Bytes skipped over keep their values, or are 0
    // where the buffer has just grown.
    b.position = write_number("buffer_write", buffer, b, align_up(b, b.position), type, value);
}

void buffer_write(Buffer buffer, int type, const std::string& text) {
    BufferData& b = buffers().get(buffer.id, "buffer_write");
    b.position = write_text("buffer_write", buffer, b, align_up(b, b.position), type, text);
}

void buffer_write(Buffer buffer, int type, const char* text) { buffer_write(buffer, type, std::string(text)); }

double buffer_read(Buffer buffer, int type) {
    BufferData& b = buffers().get(buffer.id, "buffer_read");
    std::int64_t p = align_up(b, b.position);
    double v = read_number("buffer_read", buffer, b, p, type);
    b.position = p;
    return v;
}

std::string buffer_read_string(Buffer buffer, int type) {
    BufferData& b = buffers().get(buffer.id, "buffer_read_string");
    std::int64_t p = align_up(b, b.position);
    std::string text = read_text("buffer_read_string", buffer, b, p, type);
    b.position = p;
    return text;
}

// offset is this function's own copy, so the advance read_number makes is dropped and the buffer's
// position stays. The offset is used as given, without alignment.
double buffer_peek(Buffer buffer, std::int64_t offset, int type) {
    BufferData& b = buffers().get(buffer.id, "buffer_peek");
    return read_number("buffer_peek", buffer, b, offset, type);
}

std::string buffer_peek_string(Buffer buffer, std::int64_t offset, int type) {
    BufferData& b = buffers().get(buffer.id, "buffer_peek_string");
    return read_text("buffer_peek_string", buffer, b, offset, type);
}

// Follows the same room rules as buffer_write, so a poke past the end enlarges a growing buffer,
// but the returned position is discarded.
void buffer_poke(Buffer buffer, std::int64_t offset, int type, double value) {
    BufferData& b = buffers().get(buffer.id, "buffer_poke");
    write_number("buffer_poke", buffer, b, offset, type, value);
}

void buffer_poke(Buffer buffer, std::int64_t offset, int type, const std::string& text) {
    BufferData& b = buffers().get(buffer.id, "buffer_poke");
    write_text("buffer_poke", buffer, b, offset, type, text);
}

void buffer_seek(Buffer buffer, int base, std::int64_t offset) {
    BufferData& b = buffers().get(buffer.id, "buffer_seek");
    std::int64_t size = size_of(b);
    std::int64_t from = 0;
    switch (base) {
    case buffer_seek_start: from = 0; break;
    case buffer_seek_relative: from = b.position; break;
    case buffer_seek_end: from = size; break;
    default: throw Error("buffer_seek: unknown seek base " + std::to_string(base));
    }
    if (b.kind == buffer_wrap) {
        // both terms reduced first: their sum lies in (-size, 2 size)
        std::int64_t p = (from % size + offset % size) % size;
        // The remainder takes the sign of the sum: in a ring of 10, moving -5 from position 2
        // gives -3, which becomes 7.
        b.position = p < 0 ? p + size : p;
        return;
    }
    std::int64_t p = 0;
    // An offset near the largest 64-bit value would overflow the sum. It is pinned to that maximum
    // instead, which the clamp turns into the size; the size itself is a valid position, just
    // after the last byte.
    if (__builtin_add_overflow(from, offset, &p)) {
        p = offset > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    }
    b.position = std::clamp<std::int64_t>(p, 0, size);
}

// This is the position before alignment, so the next read or write may begin further on.
std::int64_t buffer_tell(Buffer buffer) { return buffers().get(buffer.id, "buffer_tell").position; }
std::int64_t buffer_get_size(Buffer buffer) { return size_of(buffers().get(buffer.id, "buffer_get_size")); }
int buffer_get_type(Buffer buffer) { return buffers().get(buffer.id, "buffer_get_type").kind; }
int buffer_get_alignment(Buffer buffer) { return buffers().get(buffer.id, "buffer_get_alignment").alignment; }

void buffer_resize(Buffer buffer, std::int64_t newSize) {
    BufferData& b = buffers().get(buffer.id, "buffer_resize");
    if (newSize < 0 || (b.kind == buffer_wrap && newSize == 0)) {
        fail("buffer_resize", buffer, "invalid size " + std::to_string(newSize));
    }
    if (newSize > buffer_size_max) {
        fail("buffer_resize", buffer, past_limit("a size of " + std::to_string(newSize) + " bytes"));
    }
    resize_bytes("buffer_resize", buffer, b, newSize);
    // Keeps the position within the new size when the buffer shrinks. In a ring it may equal the
    // size, which the modulo in align_up and put brings back into range.
    b.position = std::min(b.position, newSize);
}

// Both buffers are checked and room is made before a byte of dest is written. The source is
// measured before dest grows, so a buffer copied onto itself cannot read the bytes just added.
// Copying 3 bytes from 0 to 1 within 1 2 3 4 gives 1 1 2 3.
void buffer_copy(Buffer src, std::int64_t srcOffset, std::int64_t size, Buffer dest, std::int64_t destOffset) {
    BufferData& s = buffers().get(src.id, "buffer_copy");
    BufferData& d = buffers().get(dest.id, "buffer_copy");
    if (size < 0) {
        fail("buffer_copy", src, "negative size " + std::to_string(size));
    }
    if (srcOffset < 0) {
        fail("buffer_copy", src, "negative offset " + std::to_string(srcOffset));
    }
    if (s.kind != buffer_wrap && size > size_of(s) - srcOffset) {
        past_end("buffer_copy", src, s, srcOffset, size, "read");
    }
    // A wrap source passes the check above with any size, since its bytes repeat, so the temporary
    // run needs this bound.
    if (size > buffer_size_max) {
        fail("buffer_copy", src, past_limit("a run of " + std::to_string(size) + " bytes"));
    }
    // the destination is checked before the run is allocated
    make_room("buffer_copy", dest, d, destOffset, size);
    // through a copy, so that a buffer copied onto itself reads its old bytes
    std::vector<std::uint8_t> run;
    try {
        run.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        fail("buffer_copy", src, "the system refuses to allocate " + std::to_string(size) + " bytes");
    }
    get("buffer_copy", src, s, srcOffset, run.data(), size);
    put("buffer_copy", dest, d, destOffset, run.data(), size);
}

void buffer_fill(Buffer buffer, std::int64_t offset, int type, double value, std::int64_t size) {
    BufferData& b = buffers().get(buffer.id, "buffer_fill");
    int n = numeric_size("buffer_fill", type);
    if (offset < 0) {
        fail("buffer_fill", buffer, "negative offset " + std::to_string(offset));
    }
    // A fill never grows or wraps the buffer, so a start at or past the end has nothing to do.
    if (offset >= size_of(b)) {
        return;
    }
    std::uint8_t bytes[8];
    encode(type, value, bytes);
    // A negative size counts as 0 and a long one is cut to what the buffer holds. Cutting it
    // before the addition keeps end from overflowing.
    const std::int64_t end = offset + std::min(std::max<std::int64_t>(size, 0), size_of(b) - offset);
    for (std::int64_t p = offset;; p += n) {
        std::int64_t a = b.alignment;
        // Each element is aligned on its own, and the bytes between are left alone: a u8 fill of
        // 10 bytes from 0 with alignment 4 sets 0, 4 and 8. An element that would pass end is not
        // written in part.
        p = (p + a - 1) / a * a;
        if (p + n > end) {
            break;
        }
        std::memcpy(b.bytes.data() + p, bytes, static_cast<std::size_t>(n));
    }
}

int buffer_sizeof(int type) { return type_size("buffer_sizeof", type); }

namespace {

// Reads a whole file for a buffer; a file larger than any buffer is refused
// before a byte of it is read (and checked again, as it may grow meanwhile).
bool read_for_buffer(const char* function, const std::string& path, std::vector<std::uint8_t>& bytes) {
    const auto refuse = [&](std::uintmax_t size) {
        throw Error(std::string(function) + ": " +
                    past_limit("the file " + path + " of " + std::to_string(size) + " bytes"));
    };
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(detail::resolve_path(path), error);
    // When the size cannot be had, error is set and the read below decides whether the file is
    // usable.
    if (!error && size > static_cast<std::uintmax_t>(buffer_size_max)) {
        refuse(size);
    }
    // One byte above the limit is enough for the check below to tell a file that is too large from
    // one that just fits.
    if (!detail::read_file(path, bytes, buffer_size_max + 1)) {
        return false;
    }
    if (static_cast<std::int64_t>(bytes.size()) > buffer_size_max) {
        refuse(bytes.size());
    }
    return true;
}

} // namespace

// A file that cannot be read gives a default Buffer, while one over the limit throws. Kind and
// alignment keep the defaults of BufferData.
Buffer buffer_load(const std::string& path) {
    BufferData b;
    if (!read_for_buffer("buffer_load", path, b.bytes)) {
        return Buffer();
    }
    return Buffer(buffers().add(std::move(b)));
}

bool buffer_load_ext(Buffer buffer, const std::string& path, std::int64_t offset) {
    BufferData& b = buffers().get(buffer.id, "buffer_load_ext");
    std::vector<std::uint8_t> bytes;
    if (!read_for_buffer("buffer_load_ext", path, bytes)) {
        return false;
    }
    // The file is already in memory, so a failed read has left the buffer as it was. Growth here
    // is by doubling: 5 bytes loaded at 0 into a growing buffer of 4 make it 8, where buffer_store
    // would make it 5.
    put("buffer_load_ext", buffer, b, offset, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return true;
}

// Saves the whole store whatever the position, including bytes that doubling added and nothing has
// written yet.
bool buffer_save(Buffer buffer, const std::string& path) {
    BufferData& b = buffers().get(buffer.id, "buffer_save");
    return detail::write_file(path, b.bytes.data(), b.bytes.size());
}

bool buffer_save_ext(Buffer buffer, const std::string& path, std::int64_t offset, std::int64_t size) {
    BufferData& b = buffers().get(buffer.id, "buffer_save_ext");
    // The run must lie inside the store even for a wrap buffer; a save does not go round the end.
    if (offset < 0 || size < 0 || size > size_of(b) - offset) {
        fail("buffer_save_ext", buffer,
             "run of " + std::to_string(size) + " bytes at " + std::to_string(offset) +
                 " lies outside the buffer (size " + std::to_string(size_of(b)) + ")");
    }
    return detail::write_file(path, b.bytes.data() + offset, static_cast<std::size_t>(size));
}

// The span looks straight into the store. A write that grows the buffer, a resize or a delete can
// leave it dangling, so fetch it again after those; the same holds for buffer_get_address.
std::span<std::uint8_t> buffer_get_bytes(Buffer buffer) {
    BufferData& b = buffers().get(buffer.id, "buffer_get_bytes");
    return {b.bytes.data(), b.bytes.size()};
}

std::uint8_t* buffer_get_address(Buffer buffer) { return buffers().get(buffer.id, "buffer_get_address").bytes.data(); }

namespace detail {

// Reports failure by returning false where the calls above throw. It looks the buffer up with find
// because the buffer may have been deleted while its load was running. The position is not moved.
bool buffer_store(Buffer buffer, std::int64_t offset, const std::vector<std::uint8_t>& bytes) {
    BufferData* b = buffers().find(buffer.id);
    if (b == nullptr || offset < 0) {
        return false;
    }
    auto n = static_cast<std::int64_t>(bytes.size());
    if (n > buffer_size_max) {
        return false;
    }
    if (n > size_of(*b) - offset) {
        if (b->kind != buffer_grow) {
            if (b->kind != buffer_wrap) {
                return false;
            }
        } else {
            if (n > buffer_size_max || offset > buffer_size_max - n) {
                return false;
            }
            // a load sizes a growing buffer to fit the file exactly
            try {
                b->bytes.resize(static_cast<std::size_t>(offset + n), 0);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
    }
    // The checks above leave only cases put accepts: the bytes fit, or the buffer is a ring and
    // wraps them.
    put("buffer_load_async", buffer, *b, offset, bytes.data(), n);
    return true;
}

} // namespace detail

} // namespace gm
