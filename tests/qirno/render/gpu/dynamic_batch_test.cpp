// A dynamic batch of 33 instances with Size 32 draws in two groups with every
// copy where the same mesh drawn alone at the instance's place would be; the
// picture and the bookkeeping agree after removals and updates.
#include "scene_fixture.hpp"

#include "qirno/model/vertex_format_record.hpp"
#include "qirno/render/dynamic_batch.hpp"
#include "qirno/render/render_state.hpp"

#include <algorithm>
#include <map>
#include <string>

namespace qirno_test {
namespace {

// Gives each test a one-triangle model and 33 instances, one more than a default group of 32
// holds, so that a second group is needed. It also draws the same instances one at a time as the
// picture to compare with.
class DynamicBatch : public RenderGpuTest {
protected:
    // The base class is set up first and torn down last, so the model's buffers are made and
    // destroyed while its set-up still stands.
    void SetUp() override {
        RenderGpuTest::SetUp();
        model = std::make_shared<QIRNO_Model>();
        auto mesh = std::make_shared<QIRNO_Mesh>(qirno::detail::qirno_vformat_default());
        // an arrow-like triangle around the origin, so that a turn shows
        mesh->VertexBuffer = gm::vertex_create_buffer();
        gm::vertex_begin(mesh->VertexBuffer, qirno::detail::qirno_vformat_default()->Raw);
        // Each vertex is written in the order of the format: position, normal, texture coordinate
        // and tangent, 12 + 12 + 8 + 16 = 48 bytes. The layout test below relies on this size.
        for (const auto& c : {std::array<double, 2>{-0.05, -0.04}, {0.07, 0}, {-0.05, 0.04}}) {
            gm::vertex_position_3d(mesh->VertexBuffer, c[0], c[1], 0);
            gm::vertex_normal(mesh->VertexBuffer, 0, 0, 1);
            gm::vertex_texcoord(mesh->VertexBuffer, 0.5, 0.5);
            gm::vertex_float4(mesh->VertexBuffer, 1, 0, 0, 1);
        }
        gm::vertex_end(mesh->VertexBuffer);
        model->Meshes.push_back(mesh);
        model->RootNode = std::make_shared<QIRNO_Node>(model);
        // An index into the model's Meshes, so the mesh has to be at place 0.
        model->RootNode->Meshes = {0};
        model->RootNode->set_renderable();
        material = make_material(gm::make_colour_rgb(0, 128, 255));
        model->Materials = {material};
        // Six instances to a row. The farthest corner is 0.07 * 1.1 = 0.077 from the centre, well
        // under half the spacing of 0.3, so neighbours do not overlap at any angle. Scales and
        // angles vary so that a copy drawn with another instance's values shows.
        for (int i = 0; i < 33; ++i) {
            auto instance = std::make_shared<QIRNO_BatchInstance>();
            instance->x = -0.85 + (i % 6) * 0.33;
            instance->y = -0.85 + (i / 6) * 0.3;
            instance->z = 0.5;
            instance->image_xscale = 0.8 + 0.1 * (i % 4);
            instance->image_angle = i * 25.0;
            // Ids start at 1000, which keeps them apart from the 0 that empty copies hold.
            instance->id = 1000 + i;
            instances.push_back(instance);
        }
    }
    void TearDown() override {
        model->destroy();
        RenderGpuTest::TearDown();
    }

    // The mesh drawn once per instance at its place.
    std::vector<std::uint8_t> one_by_one(const std::vector<std::shared_ptr<QIRNO_BatchInstance>>& which) {
        return draw_to_pixels(
            [&] {
                for (const auto& instance : which) {
                    QIRNO_Quaternion turn;
                    turn.FromAxisAngle(QIRNO_Vec3(0, 0, 1), instance->image_angle);
                    const double s = instance->image_xscale;
                    const std::vector<double> scale = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
                    // Scale comes first, then the turn, both around the origin. The place is
                    // written into elements 12 to 14 afterwards, so neither of them moves it.
                    auto world = gm::matrix_multiply(scale, turn.ToMatrix());
                    world[12] = instance->x;
                    world[13] = instance->y;
                    world[14] = instance->z;
                    gm::matrix_set(gm::matrix_world, world);
                    model->Meshes[0]->submit(*material);
                }
            },
            "dynamic_one_by_one");
    }

    // Counts pixels whose red or alpha differs, each pixel once; green and blue are not compared.
    // Both pictures must have the same size.
    static int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) n += a[i + 3] != b[i + 3] || a[i] != b[i];
        return n;
    }
    // Counts pixels with an alpha other than 0, starting at byte 3 because alpha is the last of
    // the four.
    static int covered(const std::vector<std::uint8_t>& pixels) {
        int n = 0;
        for (std::size_t i = 3; i < pixels.size(); i += 4) n += pixels[i] != 0;
        return n;
    }

    std::shared_ptr<QIRNO_Model> model;
    std::shared_ptr<QIRNO_Material> material;
    std::vector<std::shared_ptr<QIRNO_BatchInstance>> instances;
};

// Four copies of three vertices make 12. A batch vertex is the 48 bytes of its source vertex
// followed by a float with the copy's number, 52 bytes in all. Vertex 7, for example, is source
// vertex 1 of copy 2.
TEST_F(DynamicBatch, TheBatchModelHoldsSizeCopiesTaggedWithTheirNumber) {
    QIRNO_DynamicBatch batch(model, 4);
    const auto& mesh = *batch.Batch->Meshes[0];
    EXPECT_EQ(mesh.VertexFormat->get_hash(), 167);
    ASSERT_EQ(gm::vertex_get_number(mesh.VertexBuffer), 12);
    const auto bytes = gm::detail::vertex_buffer_bytes(mesh.VertexBuffer);
    const auto source = gm::detail::vertex_buffer_bytes(model->Meshes[0]->VertexBuffer);
    for (int v = 0; v < 12; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(std::memcmp(bytes.data() + v * 52, source.data() + (v % 3) * 48, 48), 0);
        float copy;
        std::memcpy(&copy, bytes.data() + v * 52 + 48, 4);
        EXPECT_EQ(copy, float(v / 3));
    }
    batch.destroy();
}

TEST_F(DynamicBatch, ThirtyThreeInstancesDrawInTwoGroupsEachCopyInItsPlace) {
    QIRNO_DynamicBatch batch(model);
    // Numbers are given in the order of adding, so instance i gets number i.
    for (const auto& instance : instances) batch.add_instance(instance);
    ASSERT_EQ(batch.data()->size(), 2u);
    EXPECT_EQ(batch.InstanceCount, 33);
    // the 33rd is copy 0 of the second group; the rest of that group is empty
    EXPECT_EQ((*batch.ids()->at(1))[0], 1032);
    // A copy takes 12 reals. The first 12 are skipped because they belong to instance 32, whose
    // own values may include zeroes.
    EXPECT_EQ(std::count((*batch.data())[1]->begin() + 12, (*batch.data())[1]->end(), 0.0), 31 * 12);

    // Drawn before the recorder starts, or its 33 single draws would be counted with the batch's.
    const auto expected = one_by_one(instances);
    gm::gpu_recorder_start();
    const auto batched = draw_to_pixels([&] { batch.submit(); }, "dynamic_batched");
    int submits = 0;
    for (const auto& call : gm::gpu_recorder_calls()) submits += call.kind == gm::GpuCallKind::Submit;
    gm::gpu_recorder_stop();
    EXPECT_EQ(submits, 2) << "one draw per group";
    // Two empty pictures would also match, so the reference must show something.
    EXPECT_GT(covered(expected), 100);
    EXPECT_LE(differing(expected, batched), 40) << "at most a few pixels along the edges";
    batch.destroy();
}

// A removal fills the gap with the last instance. Removing 5 moves instance 32 to number 5,
// removing 31 then takes the last one and moves nothing, and removing 0 brings instance 30 to
// number 0.
TEST_F(DynamicBatch, AfterRemovalsAndUpdatesThePictureAndTheBookkeepingAgree) {
    QIRNO_DynamicBatch batch(model);
    for (const auto& instance : instances) batch.add_instance(instance);
    // a middle one (the last moves in), the last one, and the first
    for (int removed : {5, 31, 0}) batch.remove_instance(*instances[removed]);
    // Instance 32 now sits at number 5, and update_instance must write there and not at its old
    // number 32.
    instances[32]->x = 0.9;
    instances[32]->y = 0.9;
    batch.update_instance(*instances[32]);
    std::vector<std::shared_ptr<QIRNO_BatchInstance>> kept;
    for (int i = 0; i < 33; ++i)
        if (i != 5 && i != 31 && i != 0)
            kept.push_back(instances[i]);
    EXPECT_EQ(batch.InstanceCount, 30);
    // Thirty instances fit in one group, so the second must be gone.
    EXPECT_EQ(batch.data()->size(), 1u);
    EXPECT_EQ(batch.mapped_instances(), 30u) << "removed instances are forgotten";
    for (const auto& instance : kept) {
        // The position counts reals, not instances: it is the number times 12, and dividing by 12
        // gives the place in the id list.
        const auto position = batch.index_of(*instance);
        ASSERT_TRUE(position.has_value());
        EXPECT_EQ(batch.instance_at(*position), instance);
        EXPECT_EQ((*batch.ids()->at(0))[*position / 12], *instance->id);
    }
    EXPECT_FALSE(batch.index_of(*instances[5]).has_value());
    // a second removal of the same instance changes nothing
    batch.remove_instance(*instances[5]);
    EXPECT_EQ(batch.InstanceCount, 30);

    const auto expected = one_by_one(kept);
    const auto batched = draw_to_pixels([&] { batch.submit(); }, "dynamic_after_removals");
    EXPECT_LE(differing(expected, batched), 40);
    // Three of these are already gone and must be ignored. The loop then keeps removing number 0,
    // into which the last instance moves each time, until nothing is left.
    for (const auto& instance : {instances[0], instances[5], instances[31], instances[32]})
        batch.remove_instance(*instance);
    while (batch.InstanceCount > 0) batch.remove_instance(*batch.instance_at(0));
    EXPECT_TRUE(batch.data()->empty());
    EXPECT_EQ(batch.mapped_instances(), 0u);
    batch.destroy();
}

// Every copy without an instance must hold all-zero reals and id 0, or the
// shader still draws what was there; removing the instance in the last
// number is the case where nothing moves in.
TEST_F(DynamicBatch, EveryNumberWithoutAnInstanceHoldsZeroesAfterRemovals) {
    // The order of the indices matters, since each removal can change the number of another
    // instance.
    struct Case {
        const char* label;
        std::vector<int> removed; // instance indices, in order
    };
    // In the second case, removing 32 empties the second group and 31 is then the last of the
    // first. In the third, 32 has moved to number 5 before it is removed, so 31 moves in after it.
    // The last case leaves instance 0 alone.
    const Case cases[] = {
        {"the one in the last number", {32}},
        {"the last number of a full group", {32, 31}},
        {"a middle one, then the one that moved in", {5, 32}},
        {"every instance from the back", {32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17,
                                          16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QIRNO_DynamicBatch batch(model);
        for (const auto& instance : instances) batch.add_instance(instance);
        for (int removed : c.removed) batch.remove_instance(*instances[removed]);
        // Occupied numbers have no gaps: 0 to count - 1 are in use, and everything from count on
        // must be zero.
        const auto count = static_cast<std::size_t>(batch.InstanceCount);
        ASSERT_EQ(count, instances.size() - c.removed.size());
        for (std::size_t group = 0; group < batch.data()->size(); ++group) {
            const auto& data = *(*batch.data())[group];
            const auto& ids = *(*batch.ids())[group];
            for (std::size_t copy = 0; copy < 32; ++copy) {
                // The number runs on across groups: copy 0 of group 1 is number 32.
                const std::size_t number = group * 32 + copy;
                if (number < count)
                    continue;
                SCOPED_TRACE("number " + std::to_string(number));
                EXPECT_EQ(ids[copy], 0.0);
                EXPECT_TRUE(std::all_of(data.begin() + copy * 12, data.begin() + copy * 12 + 12,
                                        [](double v) { return v == 0.0; }));
            }
        }
        // and no removed instance is drawn
        std::vector<std::shared_ptr<QIRNO_BatchInstance>> kept;
        for (std::size_t i = 0; i < instances.size(); ++i)
            if (std::find(c.removed.begin(), c.removed.end(), static_cast<int>(i)) == c.removed.end())
                kept.push_back(instances[i]);
        // The picture is compared too, since a leftover copy would show as extra pixels.
        const auto expected = one_by_one(kept);
        const auto batched = draw_to_pixels([&] { batch.submit(); }, "dynamic_after_last_removal");
        EXPECT_LE(differing(expected, batched), 40);
        batch.destroy();
    }
}

// The batch remembers each instance's number and turn between frames; these
// must follow the instance, not what it was when last written.
TEST_F(DynamicBatch, AnInstanceChangedAfterAFrameIsDrawnAsItIsNow) {
    QIRNO_DynamicBatch batch(model);
    QIRNO_DynamicBatch other(model);
    // Instance 30 gets number 30 here and number 0 in the other batch, so one remembered number
    // cannot serve both.
    for (const auto& instance : instances) batch.add_instance(instance);
    // shared with a second batch, which gives the instance a number of its own
    other.add_instance(instances[30]);
    // Draws once with the old values, so that whatever is remembered is in place before the
    // changes.
    batch.submit();
    // moved, turned, rescaled and given a new id, each after a frame; one of
    // them also moved to another number by a removal
    instances[32]->x = 0.75;
    instances[32]->image_angle = 200;
    instances[7]->y = 0.6;
    // The two zeroes compare equal, so a test for a changed angle with == would miss this. The
    // byte comparison below sees the sign.
    instances[0]->image_angle = -0.0; // was +0: the same value, not the same turn
    instances[30]->image_xscale = 1.3;
    // Fits in 32 unsigned bits but is too large for a signed 32-bit integer.
    instances[30]->id = 4000000000.0;
    // Moves instance 32 to number 2, so its update below must use the new number.
    batch.remove_instance(*instances[2]);
    for (int i : {32, 7, 0, 30}) batch.update_instance(*instances[i]);
    // Each batch holds its own copy of the values and has to be told separately.
    other.update_instance(*instances[30]);

    std::vector<std::shared_ptr<QIRNO_BatchInstance>> kept;
    for (int i = 0; i < 33; ++i)
        if (i != 2)
            kept.push_back(instances[i]);
    for (const auto& instance : kept) {
        SCOPED_TRACE(*instance->id);
        const auto position = batch.index_of(*instance);
        ASSERT_TRUE(position.has_value());
        // written from a new instance with the same values, which has
        // nothing remembered
        const QIRNO_BatchInstance same{instance->x,           instance->y, instance->z, instance->image_xscale,
                                       instance->image_angle, instance->id};
        std::vector<double> fresh(12, 0.0);
        QIRNO_DynamicBatch::default_fn(same, fresh, 0);
        // A group is 32 * 12 = 384 reals, so the quotient is the group and the remainder the place
        // in it. Instance 30 is at 360, in group 0.
        const auto& group = *(*batch.data())[*position / 384];
        // Compares bytes, because == would let -0 pass for +0.
        EXPECT_EQ(std::memcmp(group.data() + *position % 384, fresh.data(), 12 * sizeof(double)), 0);
    }
    // Instance 30 is the only one in the other batch, so its reals are at the start there.
    EXPECT_EQ(std::memcmp(other.data()->at(0)->data(), batch.data()->at(0)->data() + *batch.index_of(*instances[30]),
                          12 * sizeof(double)),
              0);

    const auto expected = one_by_one(kept);
    const auto batched = draw_to_pixels([&] { batch.submit(); }, "dynamic_changed_after_frame");
    EXPECT_LE(differing(expected, batched), 40);
    other.destroy();
    batch.destroy();
}

TEST_F(DynamicBatch, TheIdPassWritesEachCopysIdAndTheFilterZeroesTheOthers) {
    QIRNO_DynamicBatch batch(model);
    for (const auto& instance : instances) batch.add_instance(instance);
    // the call a renderer makes on each of its renderables
    EXPECT_TRUE(batch.implements(QIRNO_IRenderable::Interface));
    // Puts the draw into the material's queue; the pixels come only when the queue is submitted
    // below.
    static_cast<QIRNO_IRenderable&>(batch).render();
    EXPECT_TRUE(qirno::detail::render_state().qirnoInstanceIDBatch.is_undefined())
        << "later draws do not carry the batch's ids";
    const auto& queue = *material->RenderQueue;
    ASSERT_EQ(queue.commands().size(), 10u);
    // The ids must be in the queue before the draw, since the filter needs them to tell the copies
    // apart.
    EXPECT_EQ(queue.commands()[2], QIRNO_RenderValue(batch.ids()));

    // Maps each id found in the picture to the number of pixels that carry it.
    const auto count_ids = [](const std::vector<std::uint8_t>& pixels) {
        std::map<std::uint32_t, int> seen;
        for (int y = 0; y < surface_size; ++y)
            for (int x = 0; x < surface_size; ++x) ++seen[pixel_id(pixels, x, y)];
        return seen;
    };
    const auto all = count_ids(draw_to_pixels(
        [&] {
            qirno_render_pass_set(QIRNO_ERenderPass::Id);
            material->RenderQueue->submit();
            // Goes back to the forward pass, so that later draws do not write ids.
            qirno_render_pass_set(QIRNO_ERenderPass::Forward);
        },
        "dynamic_id"));
    for (int i = 0; i < 33; ++i) EXPECT_GT(all.count(1000 + i), 0u) << i;
    // The 33 ids and the one value of the pixels nothing covers.
    EXPECT_EQ(all.size(), 34u);

    // only the second group's one instance and two of the first
    const std::vector<double> filter = {1003, 1017, 1032};
    // A copy of the first group's values, not a reference, so that a change made by the filter
    // would show.
    const auto before = *(*batch.data())[0];
    const auto some = count_ids(draw_to_pixels([&] {
        qirno_render_pass_set(QIRNO_ERenderPass::Id);
        material->RenderQueue->submit(&filter);
        qirno_render_pass_set(QIRNO_ERenderPass::Forward);
    }));
    // The three ids of the filter and the background.
    EXPECT_EQ(some.size(), 4u);
    for (double id : filter) EXPECT_GT(some.count(static_cast<std::uint32_t>(id)), 0u) << id;
    EXPECT_EQ(*(*batch.data())[0], before) << "the filter works on copies";
    // The queue keeps its commands after a submit, which is what let it be submitted twice above.
    // It is emptied before the batch its commands refer to is destroyed.
    material->RenderQueue->clear();
    batch.destroy();
}

TEST_F(DynamicBatch, DrawingInstancesWithoutAddingThemStartsGroupsOnlyWhenNeeded) {
    QIRNO_DynamicBatch batch(model, 4);
    // Exactly one full group: a batch that opens the next group as soon as one is full would queue
    // an empty second one.
    const std::vector<std::shared_ptr<QIRNO_BatchInstance>> four(instances.begin(), instances.begin() + 4);
    batch.render_object(four, material);
    const auto& list = material->RenderQueue->commands();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[6].as_array_list()->size(), 1u) << "no empty trailing group";
    // Emptied first, so that the check below sees only what the call without instances adds, which
    // must be nothing.
    material->RenderQueue->clear();
    batch.render_object({}, material);
    EXPECT_TRUE(material->RenderQueue->is_empty());
    batch.destroy();
}

TEST_F(DynamicBatch, FreezingTheBatchFreezesItsOwnBuffers) {
    // the source's mark must not pass to the batch, or its freeze would do nothing
    model->Frozen = true;
    QIRNO_DynamicBatch batch(model);
    EXPECT_FALSE(batch.Batch->Frozen) << "a copy of a frozen model is not frozen";
    batch.freeze();
    EXPECT_TRUE(batch.Batch->Frozen);
    // The mark alone is not enough; the vertex buffer itself must be frozen as well.
    EXPECT_TRUE(gm::detail::vertex_buffer_is_frozen(batch.Batch->Meshes[0]->VertexBuffer));
    batch.destroy();
}

// The derived format must keep what the mesh has and add the ids a batch needs, or the vertices
// could not be copied whole.
TEST_F(DynamicBatch, TheModelsDerivedFormatKeepsTheSecondTextureCoordinates) {
    QIRNO_VertexFormat::Record record;
    record.Normals = record.TextureCoords = record.TextureCoords2 = record.TangentW = true;
    model->Meshes[0]->VertexFormat = std::make_shared<QIRNO_VertexFormat>(record);
    const auto format = model->get_vertex_format(true, true);
    EXPECT_TRUE(format->TextureCoords2);
    EXPECT_TRUE(format->Ids);
    // Position, normal, two texture coordinates, tangent and id: 60 bytes.
    EXPECT_EQ(format->get_byte_size(), 12 + 12 + 8 + 8 + 16 + 4);
    // The buffer was filled in the default layout, so the mesh gets that format back before
    // TearDown.
    model->Meshes[0]->VertexFormat = qirno::detail::qirno_vformat_default();
}

TEST_F(DynamicBatch, TheDefaultWriterLaysOutPlaceScaleTurnAndIdBytes) {
    QIRNO_BatchInstance instance{10, 20, 5, 2, 90, 258};
    // One real more on each side than the 12 written from index 1. Both must stay -1, which shows
    // that the writer keeps to its range.
    std::vector<double> data(14, -1.0);
    QIRNO_DynamicBatch::default_fn(instance, data, 1);
    // Place, scale, turn and id follow each other. The turn is a quaternion about z, where 90
    // degrees gives sine and cosine of 45. The id is split into bytes, lowest first, each over
    // 255: 258 = 2 + 1 * 256 gives 2 and 1.
    const double expected[] = {-1, 10, 20, 5, 2, 0, 0, -0.70710678, 0.70710678, 2 / 255.0, 1 / 255.0, 0, 0, -1};
    for (int i = 0; i < 14; ++i) EXPECT_NEAR(data[i], expected[i], 1e-7) << i;
    // a second write after the turn and the id changed gives what a fresh
    // instance gives, bit for bit
    instance.image_angle = -30;
    // 70000 is 112 + 17 * 256 + 1 * 65536, so it also fills the third byte, which was 0 for 258.
    instance.id = 70000;
    const QIRNO_BatchInstance fresh{10, 20, 5, 2, -30, 70000};
    std::vector<double> again(12), expectedAgain(12);
    QIRNO_DynamicBatch::default_fn(instance, again, 0);
    QIRNO_DynamicBatch::default_fn(fresh, expectedAgain, 0);
    EXPECT_EQ(std::memcmp(again.data(), expectedAgain.data(), 12 * sizeof(double)), 0);
}

} // namespace
} // namespace qirno_test
