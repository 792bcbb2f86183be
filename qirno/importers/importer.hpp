#pragma once

#include "qirno/core/class.hpp"
#include "qirno/model/model.hpp"

#include <memory>
#include <string>

// Base of the model importers: the texture-coordinate flips that every
// importer applies as it reads, and the two operations a subclass provides.
class QIRNO_Importer : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Importer";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    QIRNO_Importer() { inherit_(ClassRecord_); }

    // Texture coordinates u (v) read from a file are stored as 1 - u (1 - v).
    bool FlipUVHorizontally = false;
    bool FlipUVVertically = false;

    // Both throw QIRNO_NotImplementedException here.
    virtual bool can_import(const std::string& path);
    // The model in the file; the caller owns it. Subclasses override
    // import_file; `import`, which names the same, is a keyword of C++
    // modules at the start of a line, so calls read better as import_file.
    virtual std::shared_ptr<QIRNO_Model> import_file(const std::string& path);
    std::shared_ptr<QIRNO_Model> import(const std::string& path) { return import_file(path); }
};
