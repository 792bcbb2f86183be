#include "qirno/importers/obj_importer.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/importers/growing_bytes.hpp"
#include "qirno/importers/obj_fields.hpp"
#include "qirno/importers/obj_lines.hpp"
#include "qirno/importers/tangent_frame.hpp"
#include "qirno/model/material_default.hpp"

#include "engine/core/files.hpp"
#include "engine/core/regular_file.hpp"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

using qirno::detail::obj_next_field;

// One corner of a triangle: entry numbers (not offsets) into the lists; a
// corner without texture coordinates has texture -1.
struct Corner {
    std::int64_t position;
    std::int64_t texture;
    std::int64_t normal;
};

// Bytes of one vertex of position, normal, texture coordinates and tangent.
constexpr std::size_t vertex_bytes = (3 + 3 + 2 + 4) * sizeof(float);

class ObjReader {
public:
    ObjReader(QIRNO_OBJImporter& importer, std::vector<double>& vertices, std::vector<double>& normals,
              std::vector<double>& textureCoords, const std::string& path)
        : importer_(importer), vertices_(vertices), normals_(normals), textureCoords_(textureCoords), path_(path) {}

    // `sizeHint` is the text's length in bytes, from which a mesh's vertex
    // bytes are guessed.
    template <class Lines>
    void read(Lines& lines, std::size_t sizeHint, QIRNO_Model& model, const std::shared_ptr<QIRNO_Model>& owner);

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw QIRNO_Exception("Could not read \"" + path_ + "\", line " + std::to_string(line_) + ": " + what + "!");
    }
    double number(std::string_view field) const {
        if (const auto value = qirno::detail::obj_parse_real(field))
            return *value;
        fail("malformed number \"" + std::string(field) + "\"");
    }
    void read_triple(std::string_view rest, const char* keyword, double out[3]) const;
    std::int64_t reference(std::string_view text, std::string_view corner, std::size_t count, const char* what) const;
    Corner corner(std::string_view text) const;
    void face(std::string_view rest);
    void triangle(const Corner& a, const Corner& b, const Corner& c);
    void finish_mesh(const std::shared_ptr<QIRNO_Model>& model);

    QIRNO_OBJImporter& importer_;
    std::vector<double>& vertices_;
    std::vector<double>& normals_;
    std::vector<double>& textureCoords_;
    const std::string& path_;
    std::int64_t line_ = 0;
    std::size_t sizeHint_ = 0;
    std::size_t consumed_ = 0;

    std::shared_ptr<QIRNO_VertexFormat> format_;
    std::shared_ptr<QIRNO_Node> node_;
    std::int64_t slot_ = -1;
    bool meshOpen_ = false;
    // the open mesh's vertices, three per triangle, in drawing order
    qirno::detail::GrowingBytes bytes_;
    std::vector<Corner> polygon_;
};

void ObjReader::read_triple(std::string_view rest, const char* keyword, double out[3]) const {
    for (int k = 0; k < 3; ++k) {
        const std::string_view field = obj_next_field(rest);
        if (field.empty())
            fail(std::string("\"") + keyword + "\" needs 3 numbers, this line has " + std::to_string(k));
        out[k] = number(field);
    }
    if (importer_.ConvertYToZUp)
        std::swap(out[1], out[2]);
}

std::int64_t ObjReader::reference(std::string_view text, std::string_view corner, std::size_t count,
                                  const char* what) const {
    const auto number = qirno::detail::obj_parse_index(text);
    if (!number)
        fail("malformed " + std::string(what) + " index \"" + std::string(text) + "\" in corner \"" +
             std::string(corner) + "\"");
    const auto size = static_cast<std::int64_t>(count);
    // negative references count back from the last entry read so far
    const std::int64_t entry = *number > 0 ? *number - 1 : size + *number;
    if (*number == 0 || entry < 0 || entry >= size)
        fail(std::string(what) + " index " + std::to_string(*number) + " is outside the " + std::to_string(size) +
             " read so far");
    return entry;
}

// The plain digits (with a leading '-') at `s`, moving `s` past them; false
// when there are none or too many to be an index.
inline bool plain_index(const char*& s, const char* end, std::int64_t& value) {
    const bool negative = s != end && *s == '-';
    const char* digits = negative ? s + 1 : s;
    const char* at = digits;
    std::int64_t v = 0;
    while (at != end && *at >= '0' && *at <= '9' && at - digits < 18) v = v * 10 + (*at++ - '0');
    if (at == digits || (at != end && *at >= '0' && *at <= '9'))
        return false;
    value = negative ? -v : v;
    s = at;
    return true;
}

// The entry a reference names among `count`, or -1 when it names none.
inline std::int64_t entry_of(std::int64_t number, std::size_t count) {
    const auto size = static_cast<std::int64_t>(count);
    const std::int64_t entry = number > 0 ? number - 1 : size + number;
    return number != 0 && entry >= 0 && entry < size ? entry : -1;
}

Corner ObjReader::corner(std::string_view text) const {
    // the forms files use, "p/t/n" and "p//n" with plain numbers that name
    // entries there are, in one pass; anything else, faults included, below
    {
        const char* s = text.data();
        const char* end = s + text.size();
        std::int64_t p = 0, t = 0, n = 0;
        bool texture = false;
        if (plain_index(s, end, p) && s != end && *s == '/') {
            ++s;
            if (s != end && *s != '/') {
                texture = plain_index(s, end, t);
                if (!texture)
                    s = end;
            }
            if (s != end && *s == '/' && (++s, plain_index(s, end, n)) && s == end) {
                Corner c{entry_of(p, vertices_.size() / 3), texture ? entry_of(t, textureCoords_.size() / 2) : -1,
                         entry_of(n, normals_.size() / 3)};
                if (c.position >= 0 && c.normal >= 0 && (!texture || c.texture >= 0))
                    return c;
            }
        }
    }
    const std::size_t slash1 = text.find('/');
    const std::string_view positionPart = text.substr(0, slash1);
    std::string_view texturePart;
    std::string_view normalPart;
    if (slash1 != std::string_view::npos) {
        const std::string_view rest = text.substr(slash1 + 1);
        const std::size_t slash2 = rest.find('/');
        texturePart = rest.substr(0, slash2);
        if (slash2 != std::string_view::npos)
            normalPart = rest.substr(slash2 + 1, rest.find('/', slash2 + 1) - (slash2 + 1));
    }
    Corner c{};
    c.position = reference(positionPart, text, vertices_.size() / 3, "position");
    c.texture =
        texturePart.empty() ? -1 : reference(texturePart, text, textureCoords_.size() / 2, "texture coordinate");
    if (normalPart.empty())
        fail("corner \"" + std::string(text) + "\" has no normal number");
    c.normal = reference(normalPart, text, normals_.size() / 3, "normal");
    return c;
}

void ObjReader::face(std::string_view rest) {
    polygon_.clear();
    for (std::string_view field = obj_next_field(rest); !field.empty(); field = obj_next_field(rest))
        polygon_.push_back(corner(field));
    if (polygon_.size() < 3)
        fail("a face needs 3 corners, this one has " + std::to_string(polygon_.size()));
    // Every corner needs a normal, so it is at least "1//1" and a space
    // before it: a line of n corners has at least 5 n + 1 bytes and makes
    // n - 2 triangles of 3 vertex_bytes each, under 3/5 vertex_bytes a byte.
    // Room for that much of the bytes left always holds the rest of the file
    // as one mesh, so the bytes are never moved as they grow; the pages never
    // written are never touched.
    if (!meshOpen_ && sizeHint_ > consumed_)
        bytes_.reserve((sizeHint_ - consumed_) / 5 * 3 * vertex_bytes + 3 * vertex_bytes);
    // polygons become a fan around their first corner
    for (std::size_t i = 1; i + 1 < polygon_.size(); ++i) {
        if (importer_.InvertWinding)
            triangle(polygon_[i + 1], polygon_[i], polygon_[0]);
        else
            triangle(polygon_[0], polygon_[i], polygon_[i + 1]);
    }
    meshOpen_ = true;
}

// Appends the triangle's three vertices as the mesh builder would write them
// from one vertex record per corner with tangents made: each vertex takes the
// contribution of its one triangle. References only ever name entries read
// already, so the triangle is complete when its line is read.
void ObjReader::triangle(const Corner& a, const Corner& b, const Corner& c) {
    static constexpr double zero_uv[2] = {0.0, 0.0};
    const Corner* corners[3] = {&a, &b, &c};
    const double* p[3];
    const double* n[3];
    const double* w[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = &vertices_[std::size_t(corners[k]->position) * 3];
        n[k] = &normals_[std::size_t(corners[k]->normal) * 3];
        w[k] = corners[k]->texture < 0 ? zero_uv : &textureCoords_[std::size_t(corners[k]->texture) * 2];
    }
    const auto add = qirno::detail::triangle_tangent(p[0], p[1], p[2], w[0], w[1], w[2]);
    // sums that start from +0, as a fresh tangent does
    const double tangent[3] = {0.0 + add.sx, 0.0 + add.sy, 0.0 + add.sz};
    const double bitangent[3] = {0.0 + add.tx, 0.0 + add.ty, 0.0 + add.tz};
    std::uint8_t* out = bytes_.extend(3 * vertex_bytes);
    for (int k = 0; k < 3; ++k) {
        double frame[4];
        qirno::detail::tangent_frame(n[k], tangent, bitangent, frame);
        const float values[12] = {float(p[k][0]),  float(p[k][1]),  float(p[k][2]),  float(n[k][0]),
                                  float(n[k][1]),  float(n[k][2]),  float(w[k][0]),  float(w[k][1]),
                                  float(frame[0]), float(frame[1]), float(frame[2]), float(frame[3])};
        std::memcpy(out, values, sizeof values);
        out += vertex_bytes;
    }
}

void ObjReader::finish_mesh(const std::shared_ptr<QIRNO_Model>& model) {
    meshOpen_ = false;
    auto mesh = std::make_shared<QIRNO_Mesh>(format_);
    mesh->VertexBuffer = gm::detail::vertex_buffer_create_from_bytes(bytes_.take(), format_->Raw);
    mesh->Model = model;
    const auto index = static_cast<std::int64_t>(model->Meshes.size());
    model->Meshes.push_back(mesh);
    node_->Meshes.push_back(index);
    node_->set_renderable();
    if (slot_ < 0) {
        slot_ = 0;
        model->MaterialCount = 1;
        model->Materials.push_back(qirno::detail::qirno_material_default());
        model->MaterialNames.push_back("Material");
    }
    mesh->MaterialIndex = slot_;
}

template <class Lines>
void ObjReader::read(Lines& lines, std::size_t sizeHint, QIRNO_Model& model,
                     const std::shared_ptr<QIRNO_Model>& owner) {
    format_ = model.VertexFormat;
    node_ = model.RootNode;
    sizeHint_ = sizeHint;
    std::string_view rest;
    while (lines.next(rest)) {
        ++line_;
        consumed_ += rest.size() + 1;
        // a carriage return ends the line's text as a line feed does
        if (const std::size_t cr = rest.find('\r'); cr != std::string_view::npos)
            rest = rest.substr(0, cr);

        const std::string_view keyword = obj_next_field(rest);
        const bool isFace = keyword == "f";
        if (!isFace && meshOpen_)
            finish_mesh(owner);
        if (isFace) {
            face(rest);
        } else if (keyword == "v") {
            double xyz[3];
            read_triple(rest, "v", xyz);
            vertices_.insert(vertices_.end(), xyz, xyz + 3);
        } else if (keyword == "vn") {
            double xyz[3];
            read_triple(rest, "vn", xyz);
            normals_.insert(normals_.end(), xyz, xyz + 3);
        } else if (keyword == "vt") {
            const std::string_view u = obj_next_field(rest);
            const std::string_view v = obj_next_field(rest);
            if (v.empty())
                fail("\"vt\" needs 2 numbers, this line has " + std::to_string(u.empty() ? 0 : 1));
            const double uu = number(u);
            const double vv = number(v);
            textureCoords_.push_back(importer_.FlipUVHorizontally ? 1.0 - uu : uu);
            textureCoords_.push_back(importer_.FlipUVVertically ? 1.0 - vv : vv);
        } else if (keyword == "o") {
            auto node = std::make_shared<QIRNO_Node>(owner);
            model.RootNode->add_child(node);
            const auto number = static_cast<std::int64_t>(model.RootNode->Children.size());
            node->Index = static_cast<double>(number);
            node->Name = "Node" + std::to_string(number);
            model.NodeCount += 1;
            node_ = node;
        } else if (keyword == "usemtl") {
            // engine strings end at a NUL byte, and so do the names the
            // model file stores
            std::string_view text = qirno::detail::obj_skip_blanks(rest);
            text = text.substr(0, text.find('\0'));
            const std::string name(text);
            std::int64_t found = -1;
            for (std::size_t i = 0; i < model.MaterialNames.size(); ++i) {
                if (model.MaterialNames[i] == name) {
                    found = static_cast<std::int64_t>(i);
                    break;
                }
            }
            if (found < 0) {
                found = static_cast<std::int64_t>(model.MaterialNames.size());
                model.MaterialNames.push_back(name);
                model.Materials.push_back(qirno::detail::qirno_material_default());
                model.MaterialCount += 1;
            }
            slot_ = found;
        }
    }
    if (meshOpen_)
        finish_mesh(owner);
}

// A new model as every import starts it: the root node and the format of
// positions, normals, texture coordinates and tangents.
std::shared_ptr<QIRNO_Model> new_model() {
    auto model = std::make_shared<QIRNO_Model>();
    model->IsLoaded = true;
    model->VertexFormat = std::make_shared<QIRNO_VertexFormat>(true, true, true, false, true);
    model->NodeCount = 1;
    model->RootNode = std::make_shared<QIRNO_Node>(model);
    model->RootNode->Name = "Node0";
    return model;
}

template <class Lines>
std::shared_ptr<QIRNO_Model> import_lines(QIRNO_OBJImporter& importer, Lines& lines, std::size_t sizeHint,
                                          std::vector<double>& vertices, std::vector<double>& normals,
                                          std::vector<double>& textureCoords, const std::string& name) {
    vertices.clear();
    normals.clear();
    textureCoords.clear();
    auto model = new_model();
    try {
        ObjReader(importer, vertices, normals, textureCoords, name).read(lines, sizeHint, *model, model);
    } catch (...) {
        // the meshes finished so far own vertex buffers
        model->destroy();
        throw;
    }
    return model;
}

} // namespace

bool QIRNO_OBJImporter::can_import(const std::string& path) { return gm::filename_ext(path) == ".obj"; }

std::shared_ptr<QIRNO_Model> QIRNO_OBJImporter::import_file(const std::string& path) {
    vertices_.clear();
    normals_.clear();
    textureCoords_.clear();
    // relative to the engine's working directory, as the engine's files are
    const std::string full = gm::detail::resolve_path(path);
    // opened so that a FIFO is refused rather than waited on
    gm::detail::RegularFile regular(full);
    const std::size_t size = static_cast<std::size_t>(regular.size());
    std::FILE* opened = regular.is_open() ? ::fdopen(regular.descriptor(), "rb") : nullptr;
    if (opened != nullptr)
        regular.release(); // the stream closes it
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened, &std::fclose);
    if (file == nullptr)
        throw QIRNO_Exception("Could not open file \"" + path + "\"!");
    qirno::detail::ObjFileLines lines(file.get(), path);
    return import_lines(*this, lines, size, vertices_, normals_, textureCoords_, path);
}

std::shared_ptr<QIRNO_Model> QIRNO_OBJImporter::import_text(std::string_view text, const std::string& name) {
    qirno::detail::ObjTextLines lines(text);
    return import_lines(*this, lines, text.size(), vertices_, normals_, textureCoords_, name);
}

void QIRNO_OBJImporter::destroy() {
    QIRNO_Importer::destroy();
    vertices_.clear();
    normals_.clear();
    textureCoords_.clear();
}
