/*
 * Checks how a mesh builder derives a tangent and a handedness sign for each vertex from
 * positions, normals and texture coordinates. Small meshes are built corner by corner,
 * make_tangents fills TangentW in place, and the results are compared with values worked out by
 * hand. The later tests cover vertices that no triangle uses, meshes without faces, and input that
 * must be refused with an exception.
 */
#include "qirno/core/exception.hpp"
#include "qirno/importers/mesh_builder.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

using V3 = std::array<double, 3>;
using V2 = std::array<double, 2>;
using V4 = std::array<double, 4>;

// The flags stand for positions, normals, texture coordinates, colours and TangentW, in that
// order; only colours are off. The first three are what make_tangents demands, the last gives it a
// member to write to.
std::shared_ptr<QIRNO_VertexFormat> tangent_format() {
    return std::make_shared<QIRNO_VertexFormat>(true, true, true, false, true);
}

std::shared_ptr<QIRNO_Vertex> corner(const std::shared_ptr<QIRNO_VertexFormat>& format, V3 p, V2 uv, V3 n = {0, 0, 1}) {
    auto v = std::make_shared<QIRNO_Vertex>(format);
    v->Position = QIRNO_Vec3(p[0], p[1], p[2]);
    v->TextureCoord = QIRNO_Vec2(uv[0], uv[1]);
    v->Normal = QIRNO_Vec3(n[0], n[1], n[2]);
    return v;
}

// W is only ever a sign, 1 or -1, so it is compared exactly, while the direction passes through a
// square root and gets a tolerance.
void expect_tangent(const QIRNO_Vertex& v, V4 expected) {
    EXPECT_NEAR(v.TangentW->X, expected[0], 1e-9);
    EXPECT_NEAR(v.TangentW->Y, expected[1], 1e-9);
    EXPECT_NEAR(v.TangentW->Z, expected[2], 1e-9);
    EXPECT_EQ(v.TangentW->W, expected[3]);
}

} // namespace

TEST(MakeTangents, OneTriangleGivesEveryCornerTheSameFrame) {
    struct Case {
        const char* label;
        std::array<V2, 3> uvs;
        V4 expected;
    };
    const double inv = 1.0 / std::sqrt(2.0);
    // The edges are (1, 0, 0) and (0, 1, 0) throughout, so only the texture coordinates vary. For
    // the diagonal, the deltas (1, 1) and (-1, 1) give the determinant 1 * 1 - (-1) * 1 = 2 and
    // the tangent (1 * e1 - 1 * e2) / 2 = (0.5, -0.5, 0), which normalises to (inv, -inv, 0). In
    // the mirrored case the determinant is -1, which turns the tangent to -x and makes W -1. The
    // small deltas give -0.0004, still outside the tolerance.
    const std::vector<Case> cases = {
        {"u along x, v along y", {{{0, 0}, {1, 0}, {0, 1}}}, {1, 0, 0, 1}},
        {"a mirrored island: u runs against x", {{{0, 0}, {-1, 0}, {0, 1}}}, {-1, 0, 0, -1}},
        {"small but not degenerate deltas", {{{0, 0}, {-0.02, 0}, {0, 0.02}}}, {-1, 0, 0, -1}},
        // s1 t2 = -0.000004 lies within the tolerance of s2 t1 = 0
        {"deltas within the tolerance count as degenerate", {{{0, 0}, {-0.002, 0}, {0, 0.002}}}, {1, 0, 0, 1}},
        {"equal texture coordinates follow the edges", {{{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}}, {1, 0, 0, 1}},
        {"u along the diagonal", {{{0, 0}, {1, 1}, {-1, 1}}}, {inv, -inv, 0, 1}},
    };
    const auto format = tangent_format();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_MeshBuilder builder;
        builder.add_vertex(corner(format, {0, 0, 0}, c.uvs[0]));
        builder.add_vertex(corner(format, {1, 0, 0}, c.uvs[1]));
        builder.add_vertex(corner(format, {0, 1, 0}, c.uvs[2]));
        builder.add_face(0, 1, 2);
        // The builder returns itself, which lets a caller chain build() onto it.
        EXPECT_EQ(&builder.make_tangents(), &builder);
        for (const auto& v : builder.Vertices) expect_tangent(*v, c.expected);
    }
}

TEST(MakeTangents, SumsSharedCornersAndOrthogonalisesAgainstTheNormal) {
    // a UV-mapped quad of two triangles sharing the diagonal; the normal leans
    // in x, so the tangent loses its part along it
    const auto format = tangent_format();
    QIRNO_MeshBuilder builder;
    // A unit vector, since 0.36 + 0.64 = 1, so the projection below needs no division by its
    // length.
    const V3 n = {0.6, 0, 0.8};
    builder.add_vertex(corner(format, {0, 0, 0}, {0, 0}, n));
    builder.add_vertex(corner(format, {2, 0, 0}, {1, 0}, n));
    builder.add_vertex(corner(format, {2, 1, 0}, {1, 1}, n));
    builder.add_vertex(corner(format, {0, 1, 0}, {0, 1}, n));
    builder.add_vertex(corner(format, {5, 5, 5}, {0, 0}, n)); // used by no triangle
    // Corners 0 and 2 belong to both triangles and sum to (4, 0, 0), corners 1 and 3 to one and
    // stay at (2, 0, 0). Normalising makes the four equal.
    builder.add_face(0, 1, 2);
    builder.add_face(0, 2, 3);
    builder.make_tangents();
    // t = (2, 0, 0) per triangle; minus n (n . t) and normalised: (0.8, 0, -0.6)
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expect_tangent(*builder.Vertices[std::size_t(i)], {0.8, 0, -0.6, 1});
    }
    // A sum of zero has no direction to normalise: it stays zero instead of turning into NaN, and
    // W is still 1.
    expect_tangent(*builder.Vertices[4], {0, 0, 0, 1});
}

TEST(MakeTangents, WithoutFacesEveryVertexGetsTheZeroTangent) {
    QIRNO_MeshBuilder builder;
    builder.add_vertex(corner(tangent_format(), {1, 2, 3}, {0, 0}));
    builder.make_tangents().build()->destroy();
    expect_tangent(*builder.Vertices[0], {0, 0, 0, 1});
}

TEST(MakeTangents, RefusesOtherPrimitivesAndMissingAttributes) {
    for (const int type : {gm::pr_trianglestrip, gm::pr_linelist}) {
        SCOPED_TRACE(type);
        QIRNO_MeshBuilder builder(type);
        builder.add_vertex(corner(tangent_format(), {0, 0, 0}, {0, 0}));
        // A marker value: finding it unchanged after the exception shows that the primitive type
        // is checked before any tangent is written.
        builder.Vertices[0]->TangentW = QIRNO_Vec4(9);
        try {
            builder.make_tangents();
            ADD_FAILURE() << "no exception";
        } catch (const QIRNO_Exception& e) {
            EXPECT_EQ(e.Message, "Cannot build tangents and bitangents for meshes with primitive type other than "
                                 "pr_trianglelist!");
        }
        EXPECT_EQ(builder.Vertices[0]->TangentW->X, 9);
    }

    QIRNO_MeshBuilder builder;
    const auto noUV = std::make_shared<QIRNO_VertexFormat>(true, true);
    for (int i = 0; i < 3; ++i) builder.add_vertex(std::make_shared<QIRNO_Vertex>(noUV));
    builder.add_face(0, 1, 2);
    try {
        builder.make_tangents();
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "Vertices, normals and texture coords are required to build tangents!");
    }

    QIRNO_MeshBuilder dangling;
    dangling.add_vertex(corner(tangent_format(), {0, 0, 0}, {0, 0}));
    // Index 3 is past the only vertex, number 0.
    dangling.add_face(0, 0, 3);
    EXPECT_THROW(dangling.make_tangents(), QIRNO_Exception);
    // Faces is a flat list of indices, three to a triangle, so two entries do not make a whole
    // one.
    dangling.Faces = {0, 0};
    EXPECT_THROW(dangling.make_tangents(), QIRNO_Exception);
}
