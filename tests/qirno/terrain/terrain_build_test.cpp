// The height field, its smoothing, both normal sets and the mesh, on small
// fixtures worked by hand.
#include "terrain_fixture.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/model/vertex_format.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <algorithm>

#include <array>
#include <cstring>
#include <vector>

namespace qirno_test {
namespace {

using Build = TerrainTest;

TEST_F(Build, ANewTerrainHasOneCellGridsStraightUpNormalsAndNoMesh) {
    QIRNO_Terrain terrain;
    EXPECT_EQ(terrain.Size.X, 0.0);
    EXPECT_EQ(terrain.Size.Y, 0.0);
    EXPECT_EQ(terrain.Scale.X, 1.0);
    EXPECT_EQ(terrain.Scale.Z, 1.0);
    EXPECT_EQ(terrain.TextureRepeat.X, 1.0);
    EXPECT_TRUE(terrain.VertexBuffer.is_none());
    EXPECT_TRUE(terrain.Splatmap.is_none());
    EXPECT_EQ(terrain.VertexFormat->get_hash(), 39);
    for (const auto& layer : terrain.Layer) EXPECT_EQ(layer, nullptr);
    for (gm::DsGrid g :
         {terrain.height_grid(), terrain.splatmap_grid(), terrain.normal_grid(0), terrain.normal_smooth_grid(2)}) {
        EXPECT_EQ(gm::ds_grid_width(g), 1);
        EXPECT_EQ(gm::ds_grid_height(g), 1);
    }
    // Axis 2 is z, so the single normal in both sets is (0, 0, 1).
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(cell(terrain.normal_grid(axis), 0, 0), axis == 2 ? 1.0 : 0.0);
        EXPECT_EQ(cell(terrain.normal_smooth_grid(axis), 0, 0), axis == 2 ? 1.0 : 0.0);
    }
    // With a single cell, both out-of-range indices clamp to (0, 0).
    EXPECT_EQ(terrain.get_height_index(-5, 7), 0.0);
    EXPECT_EQ(terrain.class_name(), "QIRNO_Terrain");
    EXPECT_TRUE(terrain.is_instance("QIRNO_Class"));
}

TEST_F(Build, HeightIndexClampsIntoTheGridAndTruncates) {
    QIRNO_Terrain terrain;
    // The height spells out its own cell, i in the tens and j in the units, so a result tells
    // which cell was read.
    set_heights(terrain, 4, 3, [](int i, int j) { return i * 10 + j; });
    EXPECT_EQ(terrain.get_height_index(-3, 2), terrain.get_height_index(0, 2));
    // (14, 13) clamps to the last cell, (3, 2), which holds 32.
    EXPECT_EQ(terrain.get_height_index(14, 13), 32.0);
    // 2.9 truncates to column 2; rounding would read column 3 and give 30.
    EXPECT_EQ(terrain.get_height_index(2.9, 0), 20.0);
}

TEST_F(Build, SmoothingTakesTheMeanOfTheBlockInsideTheGrid) {
    QIRNO_Terrain terrain;
    // a spike of 9 two cells from every edge, and 4 in the corner
    set_heights(terrain, 6, 6, [](int i, int j) { return i == 2 && j == 3 ? 9.0 : (i == 0 && j == 0 ? 4.0 : 0.0); });
    // Each mean has to come from the heights as they were before the call. Reading cells already
    // smoothed would carry the spike past its own 3 x 3 block.
    terrain.smooth_height();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j));
            // The nine cells within one step of the spike all have full blocks, so each gets 9 / 9
            // = 1. The corner's 4 reaches only i, j <= 1, which none of those nine cells share, so
            // the two contributions never mix.
            double want = std::abs(i - 2) <= 1 && std::abs(j - 3) <= 1 ? 1.0 : 0.0;
            // the corner's mean is over 4 cells; its edge neighbours over 6
            if (i == 0 && j == 0)
                want += 1.0;
            else if (i <= 1 && j <= 1)
                want += (i == 1 && j == 1) ? 4.0 / 9.0 : 4.0 / 6.0;
            EXPECT_NEAR(cell(terrain.height_grid(), i, j), want, 1e-12);
        }

    // A constant field must survive, border included, which holds only if the sum is divided by
    // the number of cells really inside the grid. A fixed divisor of 9 would turn a corner's 7.5
    // into 4 * 7.5 / 9, about 3.33.
    QIRNO_Terrain flat;
    set_heights(flat, 3, 4, [](int, int) { return 7.5; });
    flat.smooth_height().smooth_height();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(cell(flat.height_grid(), i, j), 7.5, 1e-12);

    // The block of a 1 x 1 grid is the cell itself.
    QIRNO_Terrain one;
    set_heights(one, 1, 1, [](int, int) { return 42.0; });
    one.smooth_height();
    EXPECT_EQ(cell(one.height_grid(), 0, 0), 42.0);
}

TEST_F(Build, NormalsOfARampLeanAgainstTheSlopeOneSidedAtTheBorder) {
    QIRNO_Terrain terrain;
    const double s = 3.0;
    set_heights(terrain, 7, 5, [s](int i, int) { return s * i; });
    terrain.build_normals();
    // after build_normals alone the smoothed set keeps what it held
    EXPECT_EQ(cell(terrain.normal_smooth_grid(0), 3, 2), 0.0);
    terrain.build_smooth_normals();
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE("cell " + std::to_string(i) + ", " + std::to_string(j));
            // Inside, the slope is the difference between the two neighbours, 2 * s = 6, giving
            // (-6, 0, 2) before normalising. At the first and last column one neighbour is missing
            // and the cell itself stands in, so the difference is only s = 3 while z stays 2.
            const bool border = i == 0 || i == 6;
            const QIRNO_Vec3 want = border ? unit(-s, 0, 2) : unit(-2 * s, 0, 2);
            expect_near_vec(QIRNO_Vec3(cell(terrain.normal_grid(0), i, j), cell(terrain.normal_grid(1), i, j),
                                       cell(terrain.normal_grid(2), i, j)),
                            want);
            // Columns 1 and 5 are left out as well as the border, because their smoothing blocks
            // take in the one-sided border normals. From 2 to 4 all the averaged normals are
            // equal, so smoothing must not change them.
            if (i >= 2 && i <= 4)
                expect_near_vec(QIRNO_Vec3(cell(terrain.normal_smooth_grid(0), i, j),
                                           cell(terrain.normal_smooth_grid(1), i, j),
                                           cell(terrain.normal_smooth_grid(2), i, j)),
                                want);
        }
}

TEST_F(Build, NormalsAroundASpikeAndOnAFlatField) {
    QIRNO_Terrain terrain;
    set_heights(terrain, 5, 5, [](int i, int j) { return i == 2 && j == 2 ? 255.0 : 0.0; });
    terrain.build_normals().build_smooth_normals();
    const auto normal = [&](int i, int j) {
        return QIRNO_Vec3(cell(terrain.normal_grid(0), i, j), cell(terrain.normal_grid(1), i, j),
                          cell(terrain.normal_grid(2), i, j));
    };
    // A normal depends on the four direct neighbours, not on the cell's own height. At the spike
    // those are all 0, so it points straight up. At (1, 2) the right neighbour is 255 and the left
    // 0, which gives x = -(255 - 0). The diagonal cell (1, 1) never sees the spike.
    const struct {
        const char* label;
        int i, j;
        QIRNO_Vec3 want;
    } cases[] = {
        {"the spike", 2, 2, unit(0, 0, 1)},     {"left of it", 1, 2, unit(-255, 0, 2)},
        {"right of it", 3, 2, unit(255, 0, 2)}, {"above it", 2, 1, unit(0, -255, 2)},
        {"below it", 2, 3, unit(0, 255, 2)},    {"a diagonal neighbour", 1, 1, unit(0, 0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        expect_near_vec(normal(c.i, c.j), c.want);
    }
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double x = cell(terrain.normal_smooth_grid(0), i, j);
            const double y = cell(terrain.normal_smooth_grid(1), i, j);
            const double z = cell(terrain.normal_smooth_grid(2), i, j);
            // Averaging normals that point different ways shortens them, so the smoothed ones must
            // be normalised again.
            EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-12);
            EXPECT_GT(z, 0.0);
        }

    // Compared exactly: all height differences are 0, so neither pass may leave a rounding error.
    QIRNO_Terrain flat;
    set_heights(flat, 4, 3, [](int, int) { return 12.0; });
    flat.build_normals().build_smooth_normals();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(cell(flat.normal_grid(axis), i, j), axis == 2 ? 1.0 : 0.0);
                EXPECT_EQ(cell(flat.normal_smooth_grid(axis), i, j), axis == 2 ? 1.0 : 0.0);
            }
}

// Mirrors one vertex of the mesh byte for byte: 12 floats, 48 bytes, no padding. The member order
// has to follow the order in which the mesh is written, since the bytes are copied straight in.
struct Vertex {
    std::array<float, 3> position, normal;
    std::array<float, 2> uv;
    std::array<float, 4> tangent;
};

std::vector<Vertex> mesh_vertices(const QIRNO_Terrain& terrain) {
    const auto bytes = gm::detail::vertex_buffer_bytes(terrain.VertexBuffer);
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(bytes.size() % sizeof(Vertex), 0u);
    std::vector<Vertex> out(bytes.size() / sizeof(Vertex));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
    return out;
}

TEST_F(Build, TheMeshOfATwoByTwoFieldIsOneQuadInTheStatedLayout) {
    QIRNO_Terrain terrain;
    // z1 = 0 at (0, 0), z2 = 10 at (1, 0), z3 = 20 at (1, 1), z4 = 30 at (0, 1)
    const double z[2][2] = {{0, 30}, {10, 20}};
    // The first index of z is the column i, so z[0][1] = 30 is the height at (0, 1).
    set_heights(terrain, 2, 2, [&](int i, int j) { return z[i][j]; });
    // a distinct smoothed normal per corner, to see which one each vertex takes
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // These survive only because build_mesh takes the smoothed normals as they stand and
            // does not derive them from the heights. Their z is left at 1.
            gm::ds_grid_set(terrain.normal_smooth_grid(0), i, j, 0.1 * (i + 1));
            gm::ds_grid_set(terrain.normal_smooth_grid(1), i, j, 0.01 * (j + 1));
        }
    terrain.build_mesh();
    EXPECT_TRUE(gm::detail::vertex_buffer_is_frozen(terrain.VertexBuffer));
    const auto v = mesh_vertices(terrain);
    // Fatal, as the loop below indexes six vertices.
    ASSERT_EQ(v.size(), 6u);
    // corners 1, 3, 4 then 1, 2, 3; the tangent is W (1, 0, z3 - z4) for the
    // first triangle and W (1, 0, z2 - z1) for the second, W = 2. The
    // bitangents are H (0, 1, z4 - z1) and H (0, 1, z3 - z2); against corner
    // 1's normal n = (0.1, 0.01, 1), (n x t) . b is 6.8 for the first and
    // -0.4 for the second, whose handedness is therefore -1.
    const struct {
        int i, j;
        std::array<float, 4> tangent;
    } want[] = {{0, 0, {2, 0, -20, 1}}, {1, 1, {2, 0, -20, 1}}, {0, 1, {2, 0, -20, 1}},
                {0, 0, {2, 0, 20, -1}}, {1, 0, {2, 0, 20, -1}}, {1, 1, {2, 0, 20, -1}}};
    for (std::size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE("vertex " + std::to_string(k));
        const int i = want[k].i, j = want[k].j;
        EXPECT_EQ(v[k].position, (std::array<float, 3>{float(i), float(j), float(z[i][j])}));
        EXPECT_EQ(v[k].normal, (std::array<float, 3>{float(0.1 * (i + 1)), float(0.01 * (j + 1)), 1.0f}));
        // The divisor is the grid's size, 2, and not the number of quads, so the far corner gets
        // 0.5 rather than 1.
        EXPECT_EQ(v[k].uv, (std::array<float, 2>{i / 2.0f, j / 2.0f}));
        // Tangents are stored unnormalised: 2 * (20 - 30) = -20 for the first triangle and 2 * (10
        // - 0) = 20 for the second.
        EXPECT_EQ(v[k].tangent, want[k].tangent);
    }
}

TEST_F(Build, HandednessFollowsTheFirstCornersNormal) {
    const struct {
        const char* label;
        double normalZ;
        float w;
    } cases[] = {{"normal up", 1.0, 1.0f}, {"normal down", -1.0, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_Terrain terrain;
        set_heights(terrain, 4, 2, [](int, int) { return 5.0; });
        // Only z is changed, so the normal is (0, 0, 1) or (0, 0, -1). With tangent (4, 0, 0) and
        // bitangent (0, 2, 0), (n x t) . b is 8 or -8, and its sign is the expected w.
        gm::ds_grid_clear(terrain.normal_smooth_grid(2), c.normalZ);
        terrain.build_mesh();
        const auto v = mesh_vertices(terrain);
        // 3 x 1 quads of 6 vertices each.
        ASSERT_EQ(v.size(), 18u);
        // a flat field: every tangent is (W, 0, 0)
        for (const Vertex& vertex : v) EXPECT_EQ(vertex.tangent, (std::array<float, 4>{4, 0, 0, c.w}));
    }
}

TEST_F(Build, FieldsOneCellThickGiveAnEmptyMeshAndARebuildReplacesTheBuffer) {
    // Quads number (w - 1) * (h - 1), which is 0 for these sizes; the build still yields a real
    // buffer, just without vertices.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {5, 1}, {1, 4}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        QIRNO_Terrain terrain;
        set_heights(terrain, w, h, [](int, int) { return 1.0; });
        terrain.build_mesh();
        ASSERT_FALSE(terrain.VertexBuffer.is_none());
        EXPECT_EQ(gm::vertex_get_number(terrain.VertexBuffer), 0);
    }
    QIRNO_Terrain terrain;
    set_heights(terrain, 3, 3, [](int i, int) { return i; });
    // build_mesh returns the terrain, so this keeps the handle of the buffer from that build for
    // comparison after the next one.
    const gm::VertexBuffer first = terrain.build_mesh().VertexBuffer;
    const gm::VertexBuffer second = terrain.build_mesh().VertexBuffer;
    EXPECT_NE(first, second);
    const auto live = gm::detail::vertex_buffer_ids();
    // The replaced buffer must be gone from the live ids, or every rebuild would leak one.
    EXPECT_EQ(std::count(live.begin(), live.end(), first.id), 0);
    EXPECT_EQ(gm::vertex_get_number(second), 6 * 4);
    terrain.destroy();
    EXPECT_TRUE(terrain.VertexBuffer.is_none());
    // height_grid() still hands out the old handle after destroy, and that handle must no longer
    // name a grid.
    EXPECT_FALSE(gm::ds_grid_exists(terrain.height_grid()));
}

TEST_F(Build, AMeshNeedsTheTerrainLayout) {
    QIRNO_Terrain terrain;
    set_heights(terrain, 2, 2, [](int, int) { return 0.0; });
    // A format other than the terrain's own; the refusal has to name its hash, 5.
    terrain.VertexFormat = std::make_shared<QIRNO_VertexFormat>(true, false, true);
    try {
        terrain.build_mesh();
        FAIL() << "no exception";
    } catch (const QIRNO_Exception& e) {
        EXPECT_NE(e.Message.find("hash 5"), std::string::npos) << e.Message;
    }
    // The layout is checked before any buffer is created, so a refused terrain still has none.
    EXPECT_TRUE(terrain.VertexBuffer.is_none());
}

} // namespace
} // namespace qirno_test
