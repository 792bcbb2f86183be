#pragma once

#include <assimp/DefaultIOSystem.h>

#include <string>
#include <vector>

namespace qirno_converter {

// Assimp's file access kept to one folder: the source file itself and the
// files in its folder and below open for reading; a name that leads out of
// it (through "..", an absolute path or a symbolic link that points
// elsewhere) reads as a missing file, and nothing is written, made or
// deleted. Each refusal of an existing file is kept, so that a conversion
// can say why a model failed, or came out without a file it names.
class ConfinedIOSystem : public Assimp::DefaultIOSystem {
public:
    // `source` is the file being converted; its folder is the confinement.
    explicit ConfinedIOSystem(const std::string& source);

    bool Exists(const char* file) const override;
    Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
    bool CreateDirectory(const std::string& path) override;
    bool ChangeDirectory(const std::string& path) override;
    bool DeleteFile(const std::string& file) override;

    // Whether `file` may be read: its canonical path (every link followed)
    // is the source's or lies below the source's folder.
    bool allows(const std::string& file) const;

    // Why each existing file asked for was not opened, once per file, in
    // the order asked: "refused to read <file>: it lies outside the folder
    // of <source>".
    const std::vector<std::string>& refusals() const { return refusals_; }

    // The canonical path of every file opened, once each, in the order
    // opened: the source and the files it names.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    // The canonical path of `file` when it may be read, else "".
    std::string confined(const std::string& file) const;

    std::string source_;
    // the canonical folder, with a trailing separator
    std::string root_;
    std::vector<std::string> refusals_;
    std::vector<std::string> opened_;
};

} // namespace qirno_converter
