// The importer against tinyobjloader on the OBJ files of assimp's test models.

#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#include "importer_fixtures.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/importers/obj_importer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Ends in a slash because the file names are appended to it directly. Both tests skip when the
// folder is absent.
const std::string assimp_models = "/usr/share/assimp/models/";

// Corner attributes in drawing order, as the importer lays them out:
// position, normal, texture coordinates (0, 0 when the corner has none).
std::vector<float> tinyobj_corners(const std::string& path, int& triangles) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    // polygons stay whole here and are cut into fans below, as the importer does
    EXPECT_TRUE(tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr, false)) << err;
    std::vector<float> out;
    triangles = 0;
    // The indices count from 0 into flat arrays, and a negative one means the attribute is
    // missing. Only the texture index is tested for that, so a file compared through this function
    // must have a normal at each corner.
    const auto corner = [&](const tinyobj::index_t& i) {
        for (int k = 0; k < 3; ++k) out.push_back(attrib.vertices[std::size_t(i.vertex_index) * 3 + std::size_t(k)]);
        for (int k = 0; k < 3; ++k) out.push_back(attrib.normals[std::size_t(i.normal_index) * 3 + std::size_t(k)]);
        for (int k = 0; k < 2; ++k)
            out.push_back(i.texcoord_index < 0 ? 0.0f
                                               : attrib.texcoords[std::size_t(i.texcoord_index) * 2 + std::size_t(k)]);
    };
    for (const auto& shape : shapes) {
        // Where the current polygon starts in the shape's flat index list. It advances by the
        // polygon's full corner count, even when the polygon has too few corners to give a
        // triangle.
        std::size_t first = 0;
        for (const auto count : shape.mesh.num_face_vertices) {
            // The fan turns about the polygon's first corner: 5 corners give i = 1, 2, 3 and the
            // triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4). Adding to i instead of subtracting
            // from count keeps a count of 0 from wrapping.
            for (std::size_t i = 1; i + 1 < count; ++i) {
                corner(shape.mesh.indices[first]);
                corner(shape.mesh.indices[first + i]);
                corner(shape.mesh.indices[first + i + 1]);
                ++triangles;
            }
            first += count;
        }
    }
    return out;
}

// The same attributes from every mesh of the imported model, in mesh order.
std::vector<float> imported_corners(const QIRNO_Model& model, int& triangles) {
    std::vector<float> out;
    triangles = 0;
    for (const auto& mesh : model.Meshes) {
        const auto floats = qirno_test::floats_of(mesh->VertexBuffer);
        // Takes the first 8 of a vertex's 12 floats. The other 4 are the tangent, which the
        // tinyobjloader side does not produce.
        for (std::size_t v = 0; v + 12 <= floats.size(); v += 12) out.insert(out.end(), &floats[v], &floats[v + 8]);
        triangles += int(floats.size() / 36);
    }
    return out;
}

} // namespace

TEST(ObjTestModels, ReadLikeTinyobjloader) {
    if (!std::filesystem::is_directory(assimp_models))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    const std::vector<std::string> files = {
        "OBJ/WusonOBJ.obj",
        "OBJ/spider.obj",
        "OBJ/cube_usemtl.obj",
        "OBJ/cube_mtllib_after_g.obj",
        "OBJ/cube_with_vertexcolors.obj",
        "OBJ/cube_with_vertexcolors_uni.obj",
        "OBJ/empty_mat.obj",
        "OBJ/concave_polygon.obj",
        "OBJ/space_in_material_name.obj",
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file);
        QIRNO_OBJImporter importer;
        const auto model = importer.import_file(assimp_models + file);
        int ours = 0, theirs = 0;
        const auto got = imported_corners(*model, ours);
        const auto expected = tinyobj_corners(assimp_models + file, theirs);
        // Two empty results would agree with each other, so at least one triangle is required.
        EXPECT_GT(ours, 0);
        EXPECT_EQ(ours, theirs);
        // The loop below indexes both lists with one counter, so the test cannot go on with
        // unequal sizes.
        ASSERT_EQ(got.size(), expected.size());
        int differing = 0;
        // Differences are counted so that a bad file gives one failure, not one per float. The
        // tolerance is 1e-6 for values up to 1 in size and grows in proportion above that: at 200
        // it is 0.0002.
        for (std::size_t i = 0; i < got.size(); ++i) {
            // the two number parsers may round the last bit of a float apart
            if (std::fabs(got[i] - expected[i]) > 1e-6f * std::max(1.0f, std::fabs(expected[i])))
                ++differing;
        }
        EXPECT_EQ(differing, 0);
        model->destroy();
    }
}

TEST(ObjTestModels, FilesTheImporterCannotTakeAreRefusedByLine) {
    if (!std::filesystem::is_directory(assimp_models))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    struct Case {
        std::string file;
        std::string fault;
    };
    const std::vector<Case> cases = {
        {"invalid/malformed.obj", "line 23: corner \"4\" has no normal number!"},
        {"invalid/malformed2.obj", "line 23: a face needs 3 corners, this one has 0!"},
        // corners without normals are for the converter
        {"OBJ/box.obj", "line 23: corner \"4\" has no normal number!"},
        {"OBJ/regr01.obj", "has no normal number!"},
        {"OBJ/multiple_spaces.obj", "has no normal number!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh probe per file, so that a buffer left by one file is not counted against the
        // next.
        const qirno_test::LiveVertexBuffers live;
        QIRNO_OBJImporter importer;
        try {
            importer.import_file(assimp_models + c.file);
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_NE(e.Message.find(assimp_models + c.file), std::string::npos) << e.Message;
            // The fault is searched for within the message, so a case may leave out the line
            // number and name only the kind of fault, as the last two do.
            EXPECT_NE(e.Message.find(c.fault), std::string::npos) << e.Message;
        }
        EXPECT_EQ(live.since(), 0);
    }
}
