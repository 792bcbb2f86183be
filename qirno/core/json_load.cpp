#include "qirno/core/json_load.hpp"

#include "qirno/core/exception.hpp"

#include "engine/core/error.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"

#include <nlohmann/json.hpp>

namespace {

// Closes the text file however the read ends.
class OpenTextFile {
public:
    explicit OpenTextFile(gm::TextFile file) : file_(file) {}
    ~OpenTextFile() { gm::file_text_close(file_); }
    OpenTextFile(const OpenTextFile&) = delete;
    OpenTextFile& operator=(const OpenTextFile&) = delete;
    gm::TextFile get() const { return file_; }

private:
    gm::TextFile file_;
};

} // namespace

nlohmann::json qirno_json_load(const std::string& file) {
    const gm::TextFile handle = gm::file_text_open_read(file);
    if (handle.is_none()) {
        throw QIRNO_Exception("Could not open JSON file \"" + file + "\"!");
    }
    std::string text;
    {
        const OpenTextFile open(handle);
        while (!gm::file_text_eof(open.get())) {
            text += gm::file_text_read_string(open.get());
            text += "\n";
            gm::file_text_readln(open.get());
        }
    }
    // the parser takes a 0 byte for the end of the text and would drop
    // whatever follows it unread
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
        throw QIRNO_Exception("Invalid JSON in file \"" + file + "\": a 0 byte at offset " + std::to_string(zero) +
                              "!");
    }
    try {
        return gm::json_parse(text);
    } catch (const gm::Error& e) {
        throw QIRNO_Exception("Invalid JSON in file \"" + file + "\": " + e.what());
    }
}
