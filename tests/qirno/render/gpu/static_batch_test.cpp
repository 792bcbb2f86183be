// A static batch of moved copies draws the pixels of the copies drawn one by
// one, and writes its vertices moved, with sound normals and tangents.
#include "scene_fixture.hpp"

#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/static_batch.hpp"

#include <cmath>

namespace qirno_test {
namespace {

// Gives each test one model with a single triangle and a material, built after the base fixture is
// up. The tests compare what a batch of this model writes, draws or records with the matrices it
// was given.
class StaticBatch : public RenderGpuTest {
protected:
    void SetUp() override {
        RenderGpuTest::SetUp();
        model = std::make_shared<QIRNO_Model>();
        auto mesh = std::make_shared<QIRNO_Mesh>(qirno::detail::qirno_vformat_default());
        // a small triangle, not symmetric, so that turns and mirrors show
        const gm::VertexBuffer vb = gm::vertex_create_buffer();
        gm::vertex_begin(vb, qirno::detail::qirno_vformat_default()->Raw);
        for (const auto& c : {std::array<double, 2>{0, 0}, {0.3, 0}, {0, 0.15}}) {
            // The calls make 3 floats of position, 3 of normal, 2 of texture coordinates and 4 of
            // tangent with its sign. That is 12 floats or 48 bytes a vertex, and the test of the
            // normals reads them back by these offsets.
            gm::vertex_position_3d(vb, c[0], c[1], 0.5);
            // Of unit length, since 0.36 + 0.64 = 1, and perpendicular to the tangent (1, 0, 0),
            // but tilted in y so that scales and turns change it.
            gm::vertex_normal(vb, 0, 0.6, 0.8);
            gm::vertex_texcoord(vb, 0.5, 0.5);
            gm::vertex_float4(vb, 1, 0, 0, 1);
        }
        gm::vertex_end(vb);
        mesh->VertexBuffer = vb;
        model->Meshes.push_back(mesh);
        material = make_material(gm::make_colour_rgb(255, 200, 0));
    }
    void TearDown() override {
        model->destroy();
        RenderGpuTest::TearDown();
    }

    std::shared_ptr<QIRNO_Model> model;
    std::shared_ptr<QIRNO_Material> material;
};

// Row-vector matrices: scale, then turn about z, then move.
std::vector<double> place(double sx, double sy, double degrees, double x, double y) {
    // The first row is where the x axis goes, the fourth is the move. place(2, 1, 90, 0, 0)
    // stretches (1, 0) to (2, 0) and then turns it to (0, 2); z stays as it is.
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    return {sx * c, sx * s, 0, 0, -sy * s, sy * c, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

TEST_F(StaticBatch, CopiesDrawAsTheyDoOneByOne) {
    const std::vector<std::vector<double>> copies = {
        place(1, 1, 0, -0.8, -0.8),  place(2, 0.5, 30, -0.2, -0.7),  place(0.5, 3, -70, 0.5, -0.5),
        place(-1, 1, 45, -0.5, 0.4), place(1.5, 1.5, 180, 0.8, 0.8),
    };
    QIRNO_StaticBatch batch(qirno::detail::qirno_vformat_default());
    batch.start();
    for (const auto& m : copies) batch.add(*model, m);
    batch.finish();
    EXPECT_EQ(gm::vertex_get_number(batch.vertex_buffer()), 15);

    const auto oneByOne = draw_to_pixels(
        [&] {
            for (const auto& m : copies) {
                // Each copy needs its own world matrix here; the batch below sets none, as its
                // vertices are already moved.
                gm::matrix_set(gm::matrix_world, m);
                model->Meshes[0]->submit(*material);
            }
        },
        "static_one_by_one");
    const auto batched = draw_to_pixels([&] { batch.submit(*material); }, "static_batched");
    int covered = 0;
    // Walks the fourth byte of each pixel, its alpha. Without a floor on the drawn pixels, two
    // empty images would pass as equal.
    for (std::size_t i = 3; i < oneByOne.size(); i += 4) covered += oneByOne[i] != 0;
    EXPECT_GT(covered, 120);
    EXPECT_EQ(oneByOne, batched);
    batch.destroy();
}

TEST_F(StaticBatch, NormalsAndTangentsStayPerpendicularAndUnitUnderAnyMatrix) {
    struct Case {
        const char* label;
        std::vector<double> matrix;
    };
    const Case cases[] = {
        {"identity", place(1, 1, 0, 0, 0)},      {"moved", place(1, 1, 0, 3, 4)},
        {"uniform scale", place(2, 2, 0, 0, 0)}, {"non-uniform scale and a turn", place(3, 0.5, 40, 1, 0)},
        {"mirrored", place(-1, 2, 10, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_StaticBatch batch(qirno::detail::qirno_vformat_default());
        batch.start().add(*model, c.matrix).finish();
        const auto bytes = gm::detail::vertex_buffer_bytes(batch.vertex_buffer());
        ASSERT_EQ(bytes.size(), 3u * 48);
        float v[12];
        // Takes the first vertex alone, which starts at x = y = 0, so scale and turn cannot shift
        // it.
        std::memcpy(v, bytes.data(), sizeof v);
        // position: (0, 0, 0.5) moved by the translation
        EXPECT_NEAR(v[0], c.matrix[12], 1e-6);
        EXPECT_NEAR(v[1], c.matrix[13], 1e-6);
        const double n[3] = {v[3], v[4], v[5]}, t[3] = {v[8], v[9], v[10]};
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 1e-6);
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.0, 1e-6);
        EXPECT_NEAR(n[0] * t[0] + n[1] * t[1] + n[2] * t[2], 0.0, 1e-6) << "the normal stays on the surface";
        // the moved normal still faces the moved surface's front: +z here
        EXPECT_GT(n[2], 0.0);
        // The two entries multiply to sx * sy * cos², which is negative just for a mirroring, as
        // long as the turn is not 90 degrees. The mirrored case gives -1 * 2 * 0.97 = -1.94, so
        // the sign is -1.
        EXPECT_EQ(v[11], c.matrix[0] * c.matrix[5] < 0 ? -1.0f : 1.0f);
        batch.destroy();
    }
}

TEST_F(StaticBatch, AnotherPrimitiveTypeThrowsAndKeepsWhatWasWritten) {
    QIRNO_StaticBatch batch(qirno::detail::qirno_vformat_default());
    batch.start().add(*model, place(1, 1, 0, 0, 0));
    model->Meshes[0]->PrimitiveType = gm::pr_linelist;
    try {
        batch.add(*model, place(1, 1, 0, 0, 0));
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "Cannot add a mesh to a static batch with a different primitive type!");
    }
    // The refused add leaves the batch open: it can still be finished, with the 3 vertices and the
    // triangle type of the first add.
    batch.finish();
    EXPECT_EQ(gm::vertex_get_number(batch.vertex_buffer()), 3);
    EXPECT_EQ(batch.primitive_type(), gm::pr_trianglelist);
    model->Meshes[0]->PrimitiveType = gm::pr_trianglelist;
    batch.destroy();
}

TEST_F(StaticBatch, RenderRecordsMaterialIndexMinusOneAndTheMatrixOfTheMoment) {
    QIRNO_StaticBatch batch(qirno::detail::qirno_vformat_default());
    batch.start().add(*model, place(1, 1, 0, 0, 0)).finish();
    const auto m = place(1, 1, 0, 0.25, 0.5);
    gm::matrix_set(gm::matrix_world, m);
    batch.render(material);
    gm::detail::reset_current_matrices();
    const auto& list = material->RenderQueue->commands();
    ASSERT_EQ(list.size(), 9u);
    // The 9 entries are the command, its count 7 and seven values, among them the matrix at 5 and
    // the material index at 6.
    EXPECT_EQ(list[6], QIRNO_RenderValue(-1));
    EXPECT_EQ(*list[5].as_array(), m);
    // The record refers to the batch's vertex buffer, so it is dropped before the buffer is
    // destroyed.
    material->RenderQueue->clear();
    batch.destroy();
}

} // namespace
} // namespace qirno_test
