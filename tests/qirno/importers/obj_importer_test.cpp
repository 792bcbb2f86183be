/*
 * Checks the OBJ importer from text to vertex buffer. Short texts are written to a file in a
 * temporary folder and imported, and the tests compare the number lists the importer keeps, the
 * model's nodes, material slots and meshes, or the floats of its buffers. Faulty texts must raise
 * an exception that names the line and must leave no buffer alive. For larger or irregular input
 * the expected bytes come from a second route: importing the same text without a file, or feeding
 * the same corners to the mesh builder.
 */
#include "importer_fixtures.hpp"

#include "support/temp_dir.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/importers/mesh_builder.hpp"
#include "qirno/importers/obj_importer.hpp"

#include <gtest/gtest.h>

namespace {

// A triangle in the xy plane with texture coordinates and normals.
const char* const triangle_obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\n";

// The model with copies of the importer's number lists, which are needed because the importer does
// not outlive the helper that fills this.
struct Imported {
    std::shared_ptr<QIRNO_Model> model;
    std::vector<double> vertices, normals, textureCoords;
};

// The folder and the importer last only for this call, so the returned model has to stand without
// its file and without its importer. The configure function runs before the import because the
// options act while the text is read.
Imported import_text(const std::string& text, const std::function<void(QIRNO_OBJImporter&)>& configure = {}) {
    const qirno_test::TempDir dir;
    QIRNO_OBJImporter importer;
    // Calling an empty std::function throws std::bad_function_call; empty means the options stay
    // as constructed.
    if (configure)
        configure(importer);
    Imported result;
    result.model = importer.import_file(dir.write("model.obj", text));
    result.vertices = importer.vertices();
    result.normals = importer.normals();
    result.textureCoords = importer.texture_coords();
    return result;
}

// An import that succeeds yields "no exception", which cannot match the message start the caller
// expects, so a missing fault fails the test. Exceptions of other types pass through.
std::string import_error(const std::string& text) {
    const qirno_test::TempDir dir;
    QIRNO_OBJImporter importer;
    try {
        importer.import_file(dir.write("bad.obj", text));
    } catch (const QIRNO_Exception& e) {
        return e.Message;
    }
    return "no exception";
}

} // namespace

TEST(ObjImporter, IsAnImporter) {
    QIRNO_OBJImporter importer;
    EXPECT_EQ(importer.inheritance(), (std::vector<std::string>{"QIRNO_Class", "QIRNO_Importer", "QIRNO_OBJImporter"}));
    EXPECT_FALSE(importer.FlipUVHorizontally || importer.FlipUVVertically || importer.ConvertYToZUp ||
                 importer.InvertWinding);
    QIRNO_Importer base;
    EXPECT_THROW(base.can_import("a.obj"), QIRNO_NotImplementedException);
    EXPECT_THROW(base.import_file("a.obj"), QIRNO_NotImplementedException);
    EXPECT_THROW(base.import("a.obj"), QIRNO_NotImplementedException);
}

TEST(ObjImporter, CanImportOnlyLowerCaseObjExtensions) {
    QIRNO_OBJImporter importer;
    EXPECT_TRUE(importer.can_import("Data/gun.obj"));
    // The case of the extension matters and only the last extension counts, so gun.obj.bak is
    // refused although it contains .obj.
    EXPECT_FALSE(importer.can_import("Data/gun.OBJ"));
    EXPECT_FALSE(importer.can_import("Data/gun.obj.bak"));
    EXPECT_FALSE(importer.can_import("Data/gun"));
}

TEST(ObjImporter, OptionsChangeWhatIsRead) {
    struct Case {
        const char* label;
        std::function<void(QIRNO_OBJImporter&)> configure;
        std::vector<double> vertices, normals, textureCoords;
    };
    // The text has no faces, so the options show in the importer's lists. Y up to Z up swaps the
    // second and third components of positions and normals, (1, 2, 3) to (1, 3, 2), without a sign
    // change. A flip turns a coordinate c into 1 - c: v goes from 0.75 to 0.25 and u from 0.25 to
    // 0.75. These values are exact in binary, so plain equality will do.
    const std::vector<Case> cases = {
        {"as written", {}, {1, 2, 3}, {0, 1, 0}, {0.25, 0.75}},
        {"Y up to Z up", [](auto& i) { i.ConvertYToZUp = true; }, {1, 3, 2}, {0, 0, 1}, {0.25, 0.75}},
        {"flip v", [](auto& i) { i.FlipUVVertically = true; }, {1, 2, 3}, {0, 1, 0}, {0.25, 0.25}},
        {"flip u and v",
         [](auto& i) { i.FlipUVVertically = i.FlipUVHorizontally = true; },
         {1, 2, 3},
         {0, 1, 0},
         {0.75, 0.25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto got = import_text("v 1 2 3\nvn 0 1 0\nvt 0.25 0.75\n", c.configure);
        EXPECT_EQ(got.vertices, c.vertices);
        EXPECT_EQ(got.normals, c.normals);
        EXPECT_EQ(got.textureCoords, c.textureCoords);
    }
}

TEST(ObjImporter, WindingDecidesTheCornerOrder) {
    const std::string text = std::string(triangle_obj) + "f 1/1/1 2/2/1 3/3/1\n";
    // The temporary result keeps its model alive until the end of the full expression, which
    // covers reading the buffer.
    const auto plain = qirno_test::floats_of(import_text(text).model->Meshes[0]->VertexBuffer);
    const auto inverted = qirno_test::floats_of(
        import_text(text, [](auto& i) { i.InvertWinding = true; }).model->Meshes[0]->VertexBuffer);
    // One triangle is 3 vertices of 12 floats. The test stops on another size, since the ranges
    // below would run past the end.
    ASSERT_EQ(plain.size(), 36u);
    ASSERT_EQ(inverted.size(), 36u);
    // position, normal, uv, tangent: 12 floats per vertex
    EXPECT_EQ(std::vector<float>(plain.begin(), plain.begin() + 12),
              (std::vector<float>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // the reversed triangle starts at the third corner; the tangent frame
    // follows the texture mapping, not the winding
    EXPECT_EQ(std::vector<float>(inverted.begin(), inverted.begin() + 12),
              (std::vector<float>{0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1}));
    // Offset 24 is the third vertex, which after the reversal is the file's first corner, at the
    // origin.
    EXPECT_EQ(std::vector<float>(inverted.begin() + 24, inverted.begin() + 27), (std::vector<float>{0, 0, 0}));
}

TEST(ObjImporter, ReadsTheCornerFormsAndLayout) {
    struct Case {
        const char* label;
        std::string faces;
        std::vector<float> firstUV;
        int triangles;
    };
    // In the textured cases the first corner's texture number differs from its position number, so
    // mixing them up shows: 1/2/1 must give the second vt, (1, 0). Corners without a texture
    // number read as (0, 0). Relative numbers count back from the latest record: with three
    // positions and three texture coordinates read, -3 is position 1 and -2 is texture coordinate
    // 2.
    const std::vector<Case> cases = {
        {"position, texture, normal", "f 1/2/1 2/3/1 3/1/1\n", {1, 0}, 1},
        {"position and normal", "f 1//1 2//1 3//1\n", {0, 0}, 1},
        {"tabs and runs of spaces", "f\t1/2/1   2/3/1 \t 3/1/1  \n", {1, 0}, 1},
        {"leading blanks", "  \tf 1/2/1 2/3/1 3/1/1\n", {1, 0}, 1},
        {"relative references", "f -3/-2/-1 -2/-1/-1 -1/-3/-1\n", {1, 0}, 1},
        {"a quad becomes a fan of two", "v 1 1 0\nf 1/2/1 2/3/1 4/1/1 3/1/1\n", {1, 0}, 2},
        {"a pentagon becomes a fan of three", "v 1 1 0\nv 2 2 0\nf 1//1 2//1 4//1 5//1 3//1\n", {0, 0}, 3},
        {"CRLF line ends", "f 1/2/1 2/3/1 3/1/1\r\n", {1, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto model = import_text(triangle_obj + c.faces).model;
        ASSERT_EQ(model->Meshes.size(), 1u);
        const auto floats = qirno_test::floats_of(model->Meshes[0]->VertexBuffer);
        // A polygon of n corners makes n - 2 triangles of 36 floats each, so the pentagon gives 3
        // * 36 = 108.
        ASSERT_EQ(floats.size(), std::size_t(c.triangles) * 36);
        EXPECT_EQ(std::vector<float>(floats.begin() + 6, floats.begin() + 8), c.firstUV);
        // Offset 5 is the z of the normal. The text has a single normal, (0, 0, 1), so a 1 is due
        // in each vertex.
        for (std::size_t v = 0; v < floats.size(); v += 12) EXPECT_EQ(floats[v + 5], 1.0f) << v;
    }
}

TEST(ObjImporter, BuildsNodesSlotsAndMeshes) {
    // A mesh ends at a usemtl, o or comment line. The first two faces belong to the root node, the
    // first of them under the default material. The two adjacent B faces share mesh 2, and the one
    // after the comment opens mesh 3 in the same slot. The final face has no line end and must
    // still be read.
    const std::string text = std::string(triangle_obj) + "f 1//1 2//1 3//1\n"
                                                         "usemtl A\n"
                                                         "f 1//1 2//1 3//1\n"
                                                         "o gun\n"
                                                         "usemtl B\r\n"
                                                         "f 1//1 2//1 3//1\n"
                                                         "f 1//1 2//1 3//1\n"
                                                         "# a comment ends a mesh\n"
                                                         "f 1//1 2//1 3//1\n"
                                                         "o shell\n"
                                                         "usemtl A\n"
                                                         "f 1//1 2//1 3//1\n"
                                                         "usemtl Material\n"
                                                         "f 1//1 2//1 3//1";
    const auto model = import_text(text).model;
    EXPECT_TRUE(model->IsLoaded);
    EXPECT_EQ(model->VertexFormat->get_hash(), 39);
    EXPECT_EQ(model->NodeCount, 3);
    // Nodes are numbered and do not take the names on the o lines: gun becomes Node1, and shell
    // the node with index 2.
    EXPECT_EQ(model->RootNode->Name, "Node0");
    ASSERT_EQ(model->RootNode->Children.size(), 2u);
    EXPECT_EQ(model->RootNode->Children[0]->Name, "Node1");
    EXPECT_EQ(model->RootNode->Children[1]->Index, 2);
    // Slots follow the order of first use, and a name seen again returns to its slot: the last
    // usemtl leads back to slot 0, which the face before the first usemtl opened as "Material".
    // The B line ends in CRLF, and its carriage return must not become part of the name.
    EXPECT_EQ(model->MaterialNames, (std::vector<std::string>{"Material", "A", "B"}));
    EXPECT_EQ(model->MaterialCount, 3);
    EXPECT_EQ(model->Materials.size(), 3u);
    ASSERT_EQ(model->Meshes.size(), 6u);
    std::vector<std::int64_t> slots;
    for (const auto& mesh : model->Meshes) {
        slots.push_back(mesh->MaterialIndex);
        // A mesh refers back to its model weakly, so it does not keep the model alive.
        EXPECT_EQ(mesh->Model.lock(), model);
    }
    // Two triangles make 6 vertices: the corners are repeated, not shared.
    EXPECT_EQ(gm::vertex_get_number(model->Meshes[2]->VertexBuffer), 6);
    EXPECT_EQ(gm::vertex_get_number(model->Meshes[3]->VertexBuffer), 3);
    EXPECT_EQ(slots, (std::vector<std::int64_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(model->RootNode->Meshes, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(model->RootNode->Children[0]->Meshes, (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(model->RootNode->Children[1]->Meshes, (std::vector<std::int64_t>{4, 5}));
    EXPECT_TRUE(model->RootNode->Children[1]->IsRenderable);
    model->destroy();
}

TEST(ObjImporter, AMaterialNameEndsAtANulByte) {
    // The NUL byte goes in as a one-character std::string, because a literal containing it would
    // be cut there when appended.
    const auto model =
        import_text(std::string(triangle_obj) + "usemtl A" + std::string(1, '\0') + "junk\nf 1//1 2//1 3//1\n").model;
    // No face comes before the usemtl line, so the default "Material" gets no slot.
    EXPECT_EQ(model->MaterialNames, (std::vector<std::string>{"A"}));
    model->destroy();
}

TEST(ObjImporter, FilesWithoutFacesGiveAnEmptyModel) {
    for (const std::string& text : std::vector<std::string>{"", triangle_obj, "# nothing\n\n"}) {
        SCOPED_TRACE(text);
        // The root node exists even for an empty text, while a material slot needs something to
        // use it: vertices alone leave the count at 0.
        const auto model = import_text(text).model;
        EXPECT_TRUE(model->Meshes.empty());
        EXPECT_EQ(model->MaterialCount, 0);
        EXPECT_EQ(model->NodeCount, 1);
        EXPECT_EQ(model->RootNode->Name, "Node0");
    }
}

TEST(ObjImporter, EachImportStandsAlone) {
    const qirno_test::TempDir dir;
    QIRNO_OBJImporter importer;
    const auto first = importer.import(dir.write("a.obj", std::string(triangle_obj) + "f 1//1 2//1 3//1\n"));
    // This text has faces and a normal but no positions. It fails only if the positions of the
    // first import are gone; had they been kept, numbers 1 to 3 would still resolve.
    EXPECT_THROW(importer.import_file(dir.write("b.obj", "vn 0 0 1\nf 1//1 2//1 3//1\n")), QIRNO_Exception);
    EXPECT_EQ(importer.vertices().size(), 0u);
    // The first model belongs to its caller, so a later failure of the same importer must not take
    // its meshes away.
    EXPECT_EQ(first->Meshes.size(), 1u);
}

TEST(ObjImporter, MalformedTextNamesTheLineAndLeavesNothingBehind) {
    struct Case {
        const char* label;
        std::string text;
        std::string message;
    };
    const std::string at = "Could not read \"";
    const std::vector<Case> cases = {
        {"a bad number", "v 0 0 0\nv 1 x 0\n", "line 2: malformed number \"x\"!"},
        {"a short vertex", "v 0 0\n", "line 1: \"v\" needs 3 numbers, this line has 2!"},
        {"a short normal", "vn 1\n", "line 1: \"vn\" needs 3 numbers, this line has 1!"},
        {"a short texture coordinate", "vt 1\n", "line 1: \"vt\" needs 2 numbers, this line has 1!"},
        {"index 0", std::string(triangle_obj) + "f 0//1 2//1 3//1\n",
         "line 8: position index 0 is outside the 3 read so far!"},
        {"an index not read yet", std::string(triangle_obj) + "f 1//1 2//1 4//1\n",
         "line 8: position index 4 is outside the 3 read so far!"},
        {"a relative index before the start", std::string(triangle_obj) + "f 1//1 2//-2 3//1\n",
         "line 8: normal index -2 is outside the 1 read so far!"},
        {"a texture index out of range", std::string(triangle_obj) + "f 1/9/1 2//1 3//1\n",
         "line 8: texture coordinate index 9 is outside the 3 read so far!"},
        {"a fractional index", std::string(triangle_obj) + "f 1.5//1 2//1 3//1\n",
         "line 8: malformed position index \"1.5\" in corner \"1.5//1\"!"},
        {"a corner without a normal", std::string(triangle_obj) + "f 1/1 2/2 3/3\n",
         "line 8: corner \"1/1\" has no normal number!"},
        {"a position alone", std::string(triangle_obj) + "f 1 2 3\n", "line 8: corner \"1\" has no normal number!"},
        {"two corners", std::string(triangle_obj) + "f 1//1 2//1\n", "line 8: a face needs 3 corners, this one has 2!"},
        {"no corners", std::string(triangle_obj) + "f\n", "line 8: a face needs 3 corners, this one has 0!"},
        // the first mesh was finished before the fault: its buffer must go too
        {"a fault after a finished mesh", std::string(triangle_obj) + "f 1//1 2//1 3//1\ng\nf 1//1 2//1 7//1\n",
         "line 10: position index 7 is outside the 3 read so far!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Made before the import, so a buffer finished ahead of the fault counts too.
        const qirno_test::LiveVertexBuffers live;
        const std::string message = import_error(c.text);
        EXPECT_EQ(message.substr(0, at.size()), at);
        // The path depends on the temporary folder, so only the text after it is compared. The
        // marker is the quote that closes the path, a comma and a space, hence the 3 below.
        const auto where = message.find("\", ");
        // Without the marker, find gives npos, and npos + 3 would wrap round to 2, so the test
        // stops here.
        ASSERT_NE(where, std::string::npos) << message;
        EXPECT_EQ(message.substr(where + 3), c.message);
        EXPECT_EQ(live.since(), 0);
    }
}

TEST(ObjImporter, AFileReadsAsItsTextAcrossReadBoundaries) {
    // more than one read's worth of lines, one line longer than a read, CRLF
    // line ends that a read may split, and no line end at the very end
    std::string text = std::string(3 << 20, '#') + "\r\n";
    for (int i = 0; i < 40000; ++i)
        text += "v " + std::to_string(i) + " 0.5 -1\r\nvn 0 0 1\r\nvt 0.25 " + std::to_string(i % 7) + "\r\n";
    // Each face mixes an absolute corner, one without a texture number and a relative one. All
    // records come before the faces, so -1 is position 40000 in each of them; a record lost or
    // read twice at a read boundary would shift what the numbers name.
    for (int i = 1; i + 2 <= 40000; i += 3)
        text += "f " + std::to_string(i) + "/" + std::to_string(i) + "/1 " + std::to_string(i + 1) + "//2 -1/-2/-3\r\n";
    text += "o last\r\nf 1//1 2//1 3//1";
    const qirno_test::TempDir dir;
    QIRNO_OBJImporter importer;
    const auto fromFile = importer.import_file(dir.write("big.obj", text));
    // Importing the text directly involves no file reads that could split a line, which makes its
    // buffers the reference for the file's.
    const auto fromText = QIRNO_OBJImporter().import_text(text, "big.obj");
    // The "o last" line closes the mesh of the 13333 faces before it, and the final face forms the
    // second.
    ASSERT_EQ(fromFile->Meshes.size(), 2u);
    ASSERT_EQ(fromText->Meshes.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m)
        EXPECT_EQ(qirno_test::bytes_of(fromFile->Meshes[m]->VertexBuffer),
                  qirno_test::bytes_of(fromText->Meshes[m]->VertexBuffer));
    EXPECT_EQ(importer.vertices().size(), 120000u);
    fromFile->destroy();
    fromText->destroy();
}

TEST(ObjImporter, TheDensestFaceLinesFillTheRoomMadeForThem) {
    // the shortest lines a face can have, which make the most vertex bytes
    // per byte of text: one-digit corners with a normal and single spaces,
    // in triangles and in one long polygon, so that the room reserved from
    // the file's size is all used
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvn 0 0 1\n";
    // Neighbouring lines differ, so a face dropped, doubled or swapped with the next one changes
    // the bytes.
    for (int i = 0; i < 20000; ++i) text += i % 2 ? "f 1//1 2//1 3//1\n" : "f 2//1 4//1 3//1\n";
    text += "f";
    for (int i = 0; i < 4000; ++i) text += " " + std::to_string(i % 4 + 1) + "//1";
    const qirno_test::TempDir dir;
    const auto fromFile = QIRNO_OBJImporter().import_file(dir.write("dense.obj", text));
    const auto fromText = QIRNO_OBJImporter().import_text(text, "dense.obj");
    ASSERT_EQ(fromFile->Meshes.size(), 1u);
    // The 4000-corner polygon fans into 3998 triangles. No line between the faces ends the mesh,
    // so they join the 20000 others in one buffer of 3 * 23998 = 71994 vertices.
    EXPECT_EQ(gm::vertex_get_number(fromFile->Meshes[0]->VertexBuffer), 3 * (20000 + 3998));
    EXPECT_EQ(qirno_test::bytes_of(fromFile->Meshes[0]->VertexBuffer),
              qirno_test::bytes_of(fromText->Meshes[0]->VertexBuffer));
    fromFile->destroy();
    fromText->destroy();
}

TEST(ObjImporter, AMissingFileIsNamed) {
    QIRNO_OBJImporter importer;
    try {
        importer.import_file("/nonexistent/gun.obj");
        // Reached only when the import returns; without it a missing exception would pass the
        // test.
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        // The message has no line part, as no line was read.
        EXPECT_EQ(e.Message, "Could not open file \"/nonexistent/gun.obj\"!");
    }
}

TEST(ObjImporter, MeshesEqualWhatTheMeshBuilderMakesFromOneRecordPerCorner) {
    // an irregular mesh with mirrored, degenerate and sheared texture
    // coordinates, read with every option on
    const std::string text = "v 0 0 0\nv 1 0.2 0\nv 0.3 1 0.1\nv 1.5 1.5 -0.5\nv -1 0.5 2\n"
                             "vt 0 0\nvt 1 0\nvt 0.5 0.5\nvt -1 0.25\nvt 0.5 0.5\n"
                             "vn 0 0 1\nvn 0.6 0 0.8\nvn 0 -1 0\n"
                             "f 1/1/1 2/2/2 3/3/3 4/4/1\nf 3/5/2 4/5/3 5/5/1\nf 5/3/3 1/4/2 2//1\n";
    const auto options = [](QIRNO_OBJImporter& i) { i.ConvertYToZUp = i.InvertWinding = i.FlipUVVertically = true; };
    const auto got = import_text(text, options);
    ASSERT_EQ(got.model->Meshes.size(), 1u);

    struct C {
        int p, t, n;
    };
    // The corners after cutting into fans, by the numbers used in the text: the quad 1 2 3 4 gives
    // 1 2 3 and 1 3 4. OBJ numbers start at 1, which leaves 0 free to mean that the corner has no
    // texture coordinate.
    const std::vector<std::array<C, 3>> triangles = {{{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}},
                                                     {{{1, 1, 1}, {3, 3, 3}, {4, 4, 1}}},
                                                     {{{3, 5, 2}, {4, 5, 3}, {5, 5, 1}}},
                                                     {{{5, 3, 3}, {1, 4, 2}, {2, 0, 1}}}};
    QIRNO_MeshBuilder builder;
    for (const auto& triangle : triangles) {
        std::int64_t index[3];
        for (int k = 0; k < 3; ++k) {
            const C& c = triangle[std::size_t(k)];
            auto v = std::make_shared<QIRNO_Vertex>(got.model->VertexFormat);
            // The importer's lists already hold the swapped axes and the flipped v, so the records
            // take them unchanged; doing either again here would undo it. Only the winding is left
            // for the builder.
            const auto& p = got.vertices;
            const auto& n = got.normals;
            // The lists are flat and the numbers start at 1: position 3 begins at (3 - 1) * 3 = 6,
            // texture coordinate 3 at (3 - 1) * 2 = 4.
            v->Position = QIRNO_Vec3(p[std::size_t(c.p - 1) * 3], p[std::size_t(c.p - 1) * 3 + 1],
                                     p[std::size_t(c.p - 1) * 3 + 2]);
            v->Normal = QIRNO_Vec3(n[std::size_t(c.n - 1) * 3], n[std::size_t(c.n - 1) * 3 + 1],
                                   n[std::size_t(c.n - 1) * 3 + 2]);
            if (c.t > 0)
                v->TextureCoord = QIRNO_Vec2(got.textureCoords[std::size_t(c.t - 1) * 2],
                                             got.textureCoords[std::size_t(c.t - 1) * 2 + 1]);
            index[k] = builder.add_vertex(v);
        }
        // Inverted winding draws the third corner first, so the entries go in backwards.
        builder.add_face(index[2], index[1], index[0]);
    }
    // The tangents have to be in the records before build writes them to the buffer. Each corner
    // has a record of its own, even where two corners are equal, to match the importer's unshared
    // vertices.
    const auto expected = builder.make_tangents().build();
    // Bytes compare more strictly than floats: 0.0 and -0.0 count as different, and a NaN equals
    // itself.
    EXPECT_EQ(qirno_test::bytes_of(got.model->Meshes[0]->VertexBuffer), qirno_test::bytes_of(expected->VertexBuffer));
    expected->destroy();
    got.model->destroy();
}
