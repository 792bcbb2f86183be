#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qirno_test {

// A fresh folder under the system's temporary folder (or under `parent`),
// removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, without a trailing separator.
    const std::string& path() const { return path_; }
    // path() + "/" + name.
    std::string file(const std::string& name) const;
    // Writes bytes (or text) to name inside the folder; returns its path.
    std::string write(const std::string& name, const std::string& contents) const;
    std::string write(const std::string& name, const std::vector<std::uint8_t>& contents) const;
    std::vector<std::uint8_t> read(const std::string& name) const;

private:
    std::string path_;
};

} // namespace qirno_test
