/*
 * Keeps open text files in a pool in the core state and reaches them by handle id. A reader loads
 * the whole file at opening and moves a byte position through it; a writer gathers text in memory
 * and passes it in pieces to a ReplacingFile, which is committed at closing. Each read or write
 * first checks that the handle was opened for that direction.
 */
#include "engine/core/files.hpp"

#include "engine/core/core_state.hpp"
#include "engine/core/error.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/replacing_file.hpp"
#include "engine/core/text_file_data.hpp"

#include <memory>
#include <new>

namespace gm {

namespace detail {

TextFileData::TextFileData() = default;
TextFileData::TextFileData(TextFileData&&) noexcept = default;
TextFileData& TextFileData::operator=(TextFileData&&) noexcept = default;

// Finishes a writer that was never closed. Readers and moved-from objects have a null out, so
// moving a writer into the pool commits nothing.
TextFileData::~TextFileData() {
    if (out) {
        out->write(text.data(), text.size());
        out->commit();
    }
}

} // namespace detail

namespace {

using detail::TextFileData;

detail::Pool<TextFileData>& files() { return detail::core_state().text_files; }

TextFileData& reader(TextFile file, const char* function) {
    TextFileData& f = files().get(file.id, function);
    if (!f.reading) {
        throw Error(std::string(function) + ": text file " + std::to_string(file.id) + " is open for writing");
    }
    return f;
}

TextFileData& writer(TextFile file, const char* function) {
    TextFileData& f = files().get(file.id, function);
    if (f.reading) {
        throw Error(std::string(function) + ": text file " + std::to_string(file.id) + " is open for reading");
    }
    return f;
}

// Text waiting in memory is written out once it reaches this many bytes.
constexpr std::size_t write_chunk = 65536;

void write_text(TextFileData& f, const std::string& text) {
    f.text += text;
    // The text is cleared after it goes out, so what stays in memory is just the tail that closing
    // still has to write.
    if (f.text.size() >= write_chunk) {
        f.out->write(f.text.data(), f.text.size());
        f.text.clear();
    }
}

TextFile open_for_writing(const std::string& path, bool append) {
    auto out = std::make_unique<detail::ReplacingFile>();
    // A failed open returns a none handle before anything enters the pool.
    if (!out->open(detail::resolve_path(path), append)) {
        return TextFile();
    }
    TextFileData f;
    // The default is reading, so a writer must change it or writer() would refuse the handle.
    f.reading = false;
    f.out = std::move(out);
    return TextFile(files().add(std::move(f)));
}

} // namespace

TextFile file_text_open_read(const std::string& path) {
    // text that memory cannot hold twice over is a file that cannot be opened
    try {
        std::vector<std::uint8_t> bytes;
        if (!detail::read_file_within(path, bytes, text_file_bytes_max)) {
            return TextFile();
        }
        TextFileData f;
        f.text.assign(bytes.begin(), bytes.end());
        return TextFile(files().add(std::move(f)));
    } catch (const std::bad_alloc&) {
        return TextFile();
    }
}

TextFile file_text_open_write(const std::string& path) { return open_for_writing(path, false); }
TextFile file_text_open_append(const std::string& path) { return open_for_writing(path, true); }

std::string file_text_read_string(TextFile file) {
    TextFileData& f = reader(file, "file_text_read_string");
    std::size_t end = f.text.find('\n', f.position);
    if (end == std::string::npos) {
        end = f.text.size();
    }
    // a CRLF terminator starts at its '\r'
    if (end > f.position && f.text[end - 1] == '\r') {
        // Leaves the '\r' out of the line, also when a lone '\r' ends the file.
        --end;
    }
    std::string line = f.text.substr(f.position, end - f.position);
    // The position stops before the line ending. In "ab\r\ncd" the first read gives "ab" and stops
    // at 2; further reads give "" until file_text_readln moves on to 4.
    f.position = end;
    return line;
}

std::string file_text_readln(TextFile file) {
    TextFileData& f = reader(file, "file_text_readln");
    std::size_t end = f.text.find('\n', f.position);
    // Goes past the '\n', or to the end of the text when the last line has none. The returned text
    // includes the line ending.
    end = end == std::string::npos ? f.text.size() : end + 1;
    std::string passed = f.text.substr(f.position, end - f.position);
    f.position = end;
    return passed;
}

bool file_text_eof(TextFile file) {
    TextFileData& f = reader(file, "file_text_eof");
    // An unread line ending still counts as text: after reading "ab" from "ab\n" this is false
    // until file_text_readln passes the '\n'.
    return f.position >= f.text.size();
}

void file_text_write_string(TextFile file, const std::string& text) {
    write_text(writer(file, "file_text_write_string"), text);
}

void file_text_writeln(TextFile file) { write_text(writer(file, "file_text_writeln"), "\n"); }

bool file_text_close(TextFile file) {
    // Fetched without reader() or writer(), since a file of either kind may be closed.
    TextFileData& f = files().get(file.id, "file_text_close");
    bool ok = true;
    if (f.out) {
        // A failed final write skips the commit, and either failure makes the result false.
        ok = f.out->write(f.text.data(), f.text.size()) && f.out->commit();
        // Must come before the erase: with out still set, the destructor would write the same text
        // and commit a second time.
        f.out.reset();
    }
    files().erase(file.id);
    return ok;
}

} // namespace gm
