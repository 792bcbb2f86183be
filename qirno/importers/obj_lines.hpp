#pragma once

// The lines of an OBJ text, from memory or from a file, one at a time.

#include "qirno/core/exception.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qirno::detail {

// The lines of a text in memory, one at a time, without their '\n'. The
// text after the last '\n' is a line when it is not empty, and an empty
// text is one empty line.
class ObjTextLines {
public:
    explicit ObjTextLines(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (done_)
            return false;
        const std::size_t newline = text_.find('\n', pos_);
        if (newline == std::string_view::npos) {
            done_ = true;
            line = text_.substr(pos_);
            return !line.empty() || pos_ == 0;
        }
        line = text_.substr(pos_, newline - pos_);
        pos_ = newline + 1;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

// The lines of an open file, read a megabyte at a time so that a big file is
// never held whole, with the same rules as ObjTextLines. A read error throws.
class ObjFileLines {
public:
    ObjFileLines(std::FILE* file, const std::string& path) : file_(file), path_(path), data_(std::size_t(1) << 20) {}
    bool next(std::string_view& line) {
        if (done_)
            return false;
        for (;;) {
            const char* start = data_.data() + pos_;
            if (const void* newline = std::memchr(start, '\n', end_ - pos_)) {
                const auto length = std::size_t(static_cast<const char*>(newline) - start);
                line = std::string_view(start, length);
                pos_ += length + 1;
                any_ = true;
                return true;
            }
            if (eof_) {
                done_ = true;
                line = std::string_view(start, end_ - pos_);
                return !line.empty() || !any_;
            }
            refill();
        }
    }

private:
    // keeps the unfinished line, moved to the front, and reads after it
    void refill() {
        const std::size_t kept = end_ - pos_;
        if (kept > 0 && pos_ > 0)
            std::memmove(data_.data(), data_.data() + pos_, kept);
        pos_ = 0;
        end_ = kept;
        if (end_ == data_.size())
            data_.resize(data_.size() * 2);
        const std::size_t got = std::fread(data_.data() + end_, 1, data_.size() - end_, file_);
        end_ += got;
        if (got == 0) {
            if (std::ferror(file_))
                throw QIRNO_Exception("Could not read file \"" + path_ + "\"!");
            eof_ = true;
        }
    }

    std::FILE* file_;
    const std::string& path_;
    std::vector<char> data_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool done_ = false;
    bool any_ = false;
};

} // namespace qirno::detail
