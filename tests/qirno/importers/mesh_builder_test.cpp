/*
 * Checks the mesh builder through the vertex buffers it makes. The build tests fill a builder with
 * vertices told apart by their x coordinate and with a flat list of face entries, then read the
 * buffer back, so the floats show which vertex an entry drew. Builds that must fail are also
 * checked for buffers left alive, and the meshes of builds that succeed are destroyed before their
 * test ends.
 */
#include "importer_fixtures.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/importers/mesh_builder.hpp"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<QIRNO_Vertex> vertex_at(const std::shared_ptr<QIRNO_VertexFormat>& format, double x) {
    auto v = std::make_shared<QIRNO_Vertex>(format);
    v->Position = QIRNO_Vec3(x, 0, 0);
    return v;
}

} // namespace

TEST(MeshBuilder, CountsVerticesAndFaceEntries) {
    EXPECT_EQ(QIRNO_MeshBuilder().PrimitiveType, 4);
    EXPECT_EQ(QIRNO_MeshBuilder(std::nullopt).PrimitiveType, 4);
    QIRNO_MeshBuilder builder;
    const auto format = std::make_shared<QIRNO_VertexFormat>();
    EXPECT_EQ(builder.add_vertex(vertex_at(format, 0)), 0);
    EXPECT_EQ(builder.add_vertex(vertex_at(format, 1)), 1);
    // add_face returns where its first entry lands in Faces, not a face number: the second call
    // starts at 3. A call without arguments adds nothing and returns the length, 6, so the next
    // call gets 6 as well.
    EXPECT_EQ(builder.add_face(0, 1, 2), 0);
    EXPECT_EQ(builder.add_face(2, 1, 3), 3);
    EXPECT_EQ(builder.add_face(), 6);
    EXPECT_EQ(builder.add_face(5), 6);
    EXPECT_EQ(builder.Faces, (std::vector<double>{0, 1, 2, 2, 1, 3, 5}));
}

TEST(MeshBuilder, WritesOneVertexPerFaceEntryForEveryPrimitiveType) {
    struct Case {
        const char* label;
        int primitiveType;
        std::vector<double> faces;
    };
    const std::vector<Case> cases = {
        {"triangle list sharing two corners", gm::pr_trianglelist, {0, 1, 2, 2, 1, 3}},
        {"triangle strip", gm::pr_trianglestrip, {0, 1, 2, 3}},
        {"line list", gm::pr_linelist, {0, 1, 1, 3}},
        {"point list, a vertex used by no entry", gm::pr_pointlist, {3, 0}},
        {"no faces", gm::pr_trianglelist, {}},
    };
    const auto format = std::make_shared<QIRNO_VertexFormat>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_MeshBuilder builder(c.primitiveType);
        // Vertex i sits at x = 10 + i, so no x can be taken for the zeros in y and z.
        for (int i = 0; i < 4; ++i) builder.add_vertex(vertex_at(format, 10 + i));
        builder.Faces = c.faces;
        const auto mesh = builder.build();
        EXPECT_EQ(mesh->PrimitiveType, c.primitiveType);
        // Shared pointers compare by address: the mesh must hold the vertices' own format object,
        // not an equal one.
        EXPECT_EQ(mesh->VertexFormat, format);
        EXPECT_FALSE(mesh->Frozen);
        EXPECT_FALSE(mesh->BboxMin || mesh->BboxMax);
        EXPECT_TRUE(mesh->Model.expired());
        EXPECT_EQ(mesh->MaterialIndex, 0);
        std::vector<float> expected;
        // One position per entry in the order of Faces, whatever the primitive type: {3, 0} gives
        // x values 13 and 10, and the corners shared by two triangles are written twice.
        for (const double entry : c.faces) expected.insert(expected.end(), {float(10 + entry), 0.f, 0.f});
        EXPECT_EQ(qirno_test::floats_of(mesh->VertexBuffer), expected);
        mesh->destroy();
    }
}

TEST(MeshBuilder, BuildsAgainIntoAnotherBufferAndIntoAnotherFormat) {
    QIRNO_MeshBuilder builder;
    // The vertices set only their position although this format asks for more, so the bytes of
    // both builds must agree in the attributes left unset too.
    const auto own = std::make_shared<QIRNO_VertexFormat>(true, true);
    for (int i = 0; i < 3; ++i) builder.add_vertex(vertex_at(own, i));
    builder.add_face(0, 1, 2);
    const auto first = builder.build();
    const auto second = builder.build();
    EXPECT_NE(first->VertexBuffer, second->VertexBuffer);
    EXPECT_EQ(qirno_test::bytes_of(first->VertexBuffer), qirno_test::bytes_of(second->VertexBuffer));

    const auto positionsOnly = std::make_shared<QIRNO_VertexFormat>();
    const auto narrow = builder.build(positionsOnly);
    EXPECT_EQ(narrow->VertexFormat, positionsOnly);
    EXPECT_EQ(qirno_test::floats_of(narrow->VertexBuffer), (std::vector<float>{0, 0, 0, 1, 0, 0, 2, 0, 0}));
    for (const auto& mesh : {first, second, narrow}) mesh->destroy();
}

TEST(MeshBuilder, AFailedBuildLeavesNoBuffer) {
    const auto own = std::make_shared<QIRNO_VertexFormat>();
    struct Case {
        const char* label;
        std::vector<double> faces;
        std::shared_ptr<QIRNO_VertexFormat> format;
        std::string message;
    };
    // Three vertices exist, so 0 to 2 are the valid entries. The last case keeps to them, which
    // leaves the format as its one reason to fail.
    const std::vector<Case> cases = {
        {"an entry past the last vertex", {0, 1, 7}, nullptr, "Face entry 7.000000 names no vertex!"},
        {"a negative entry", {-1}, nullptr, "Face entry -1.000000 names no vertex!"},
        {"a format the vertices cannot fill",
         {0, 1, 2},
         std::make_shared<QIRNO_VertexFormat>(true, true),
         "Vertex formats are not compatible!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_MeshBuilder builder;
        for (int i = 0; i < 3; ++i) builder.add_vertex(vertex_at(own, i));
        builder.Faces = c.faces;
        const qirno_test::LiveVertexBuffers live;
        try {
            builder.build(c.format);
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, c.message);
        }
        EXPECT_EQ(live.since(), 0);
    }

    const qirno_test::LiveVertexBuffers live;
    // A builder without vertices throws, whereas one with vertices and no faces builds an empty
    // buffer, as the "no faces" case above shows.
    EXPECT_THROW(QIRNO_MeshBuilder().build(), QIRNO_Exception);
    EXPECT_EQ(live.since(), 0);
}

TEST(MeshBuilder, DestroyEmptiesTheListsButLeavesTheRecords) {
    QIRNO_MeshBuilder builder;
    auto v = vertex_at(std::make_shared<QIRNO_VertexFormat>(), 1);
    builder.add_vertex(v);
    builder.add_face(0);
    builder.destroy();
    EXPECT_TRUE(builder.Vertices.empty() && builder.Faces.empty());
    // The test's own pointer keeps the record alive after the builder has dropped its share, so
    // this read shows that destroy did not reach into the vertex.
    EXPECT_EQ(v->Position->X, 1);
}
