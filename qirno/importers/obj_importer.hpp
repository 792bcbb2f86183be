#pragma once

#include "qirno/importers/importer.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads Wavefront OBJ text into a model: "v", "vn" and "vt" lines, faces
// ("f"), one child node of the root per "o" line (named "Node1", "Node2",
// ...) and one material slot per distinct "usemtl" name, each holding the
// default material. Every run of consecutive face lines becomes one mesh of
// three vertices per triangle, with tangents, in the format of positions,
// normals, texture coordinates and tangents. Every other statement is
// ignored; no material library is read.
//
// Fields may be separated by any run of spaces and tabs. References are
// 1-based, or negative for counting back from the last entry read. Faces
// with more than three corners are split into a fan of triangles. A corner
// must give a normal number (other files go through the converter).
// Malformed input throws a QIRNO_Exception naming the file and the line,
// and leaves no mesh, vertex buffer or open file behind.
class QIRNO_OBJImporter : public QIRNO_Importer {
public:
    static constexpr const char* ClassName_ = "QIRNO_OBJImporter";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Importer::ClassRecord_};

    QIRNO_OBJImporter() { inherit_(ClassRecord_); }

    // Y and Z of every position and normal are exchanged as they are read.
    bool ConvertYToZUp = false;
    // Every triangle is added with its corners in reverse order.
    bool InvertWinding = false;

    // True exactly when the path's extension is ".obj" (case-sensitive).
    bool can_import(const std::string& path) override;
    // The new model; throws "Could not open file \"<path>\"!" when the file
    // cannot be read, and a message naming the line for malformed text.
    std::shared_ptr<QIRNO_Model> import_file(const std::string& path) override;
    // As import_file, from OBJ text in memory; `name` stands for the file in
    // the messages.
    std::shared_ptr<QIRNO_Model> import_text(std::string_view text, const std::string& name);
    // Empties the lists. Imported models are left alone.
    void destroy() override;

    // What the last import read, after the conversions: three reals per
    // "v" and "vn" line, two per "vt" line, in file order.
    const std::vector<double>& vertices() const { return vertices_; }
    const std::vector<double>& normals() const { return normals_; }
    const std::vector<double>& texture_coords() const { return textureCoords_; }

private:
    std::vector<double> vertices_;
    std::vector<double> normals_;
    std::vector<double> textureCoords_;
};
