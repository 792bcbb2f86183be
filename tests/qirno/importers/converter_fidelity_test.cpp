// Real files of several formats through the converter library, held against
// assimp's own reading of the same files: the counts, where every vertex
// lands at rest, and for animated files where every node and every vertex
// is at three times of the animation.

#include "assimp_reference.hpp"
#include "dll_fixtures.hpp"
#include "gltf_fixture.hpp"
#include "importer_fixtures.hpp"

#include "support/temp_dir.hpp"

#include "qirno/animation/animation.hpp"
#include "qirno/animation/animation_instance.hpp"
#include "qirno/animation/animation_player.hpp"
#include "qirno/importers/dll.hpp"
#include "qirno/model/model.hpp"

#include "engine/core/strings.hpp"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

namespace {

using qirno_test::Bounds;
using qirno_test::Point;

const std::string assimp_models = "/usr/share/assimp/models/";

// What the converter asks of assimp with its default options.
const aiScene* read_like_the_converter(Assimp::Importer& importer, const std::string& path) {
    // With points and lines removed and polygons triangulated, each face left has three corners;
    // the triangle counts and corner indices below rely on that. Both properties must be set
    // before ReadFile.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // model_bounds reads four bones for a vertex, so assimp's side is held to four as well.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // The scene belongs to the importer and lives only as long as it does. A failed read gives
    // null.
    return importer.ReadFile(path, aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_LimitBoneWeights |
                                       aiProcess_ValidateDataStructure | aiProcess_GenSmoothNormals |
                                       aiProcess_CalcTangentSpace);
}

// The model's nodes, each before its children: walked here again rather
// than taken from the converter, whose order the tests check.
std::vector<const QIRNO_Node*> model_node_list(const QIRNO_Model& model) {
    std::vector<const QIRNO_Node*> out;
    std::vector<const QIRNO_Node*> stack = {model.RootNode.get()};
    while (!stack.empty()) {
        const QIRNO_Node* node = stack.back();
        stack.pop_back();
        out.push_back(node);
        // Pushed in reverse so that the first child is popped next. This gives the same order as
        // scene_node_list, and the tests pair the two lists by position.
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            stack.push_back(child->get());
    }
    return out;
}

Point point(const QIRNO_Vec3& v) { return {v.X, v.Y, v.Z}; }

// The bounds of every vertex the model draws: an unskinned mesh placed by
// its node's world transform (`world`, by node index), a skinned one by
// the skinning transforms (`skin`, by bone index), blended by the weights.
Bounds model_bounds(const QIRNO_Model& model, const std::function<QIRNO_DualQuaternion(double)>& world,
                    const std::function<QIRNO_DualQuaternion(double)>& skin) {
    Bounds bounds;
    for (const QIRNO_Node* node : model_node_list(model)) {
        for (const std::int64_t m : node->Meshes) {
            const QIRNO_Mesh& mesh = *model.Meshes[std::size_t(m)];
            const auto format = mesh.effective_vertex_format();
            const auto floats = qirno_test::floats_of(mesh.VertexBuffer);
            // The buffer is read as floats, so the stride is the vertex's size in bytes over 4: 32
            // bytes make 8 floats. The position comes first.
            const std::size_t stride = std::size_t(format->get_byte_size()) / 4;
            const QIRNO_DualQuaternion at = world(node->Index);
            for (std::size_t v = 0; v + stride <= floats.size(); v += stride) {
                const QIRNO_Vec3 p(floats[v], floats[v + 1], floats[v + 2]);
                if (!format->Bones) {
                    bounds.add(point(at.Transform(p)));
                    continue;
                }
                // The last eight floats of a skinned vertex are four bone indices followed by
                // their four weights.
                const float* bones = &floats[v + stride - 8];
                Point sum = {0, 0, 0};
                for (int i = 0; i < 4; ++i) {
                    // A slot without weight is passed over before its index is looked up.
                    if (bones[4 + i] == 0.0f)
                        continue;
                    // Each bone moves the point on its own and the moved points are blended, as in
                    // scene_bounds, rather than the dual quaternions.
                    const Point q = point(skin(bones[i]).Transform(p));
                    for (int c = 0; c < 3; ++c) sum[c] += bones[4 + i] * q[c];
                }
                // The sum is not divided by its total weight, unlike in scene_bounds, so a match
                // needs weights that add up to 1.
                bounds.add(sum);
            }
        }
    }
    return bounds;
}

// The triangles whose corners turn anticlockwise about their normals.
std::size_t front_facing(const QIRNO_Mesh& mesh) {
    const auto floats = qirno_test::floats_of(mesh.VertexBuffer);
    const std::size_t stride = std::size_t(mesh.effective_vertex_format()->get_byte_size()) / 4;
    std::size_t count = 0;
    // The buffer is a list of triangles without indices: three vertices in a row are one triangle.
    for (std::size_t v = 0; v + 3 * stride <= floats.size(); v += 3 * stride) {
        const float* a = &floats[v];
        const float* b = a + stride;
        const float* c = b + stride;
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product of two edges points to the side from which the corners run
        // anticlockwise. For (0, 0, 0), (1, 0, 0) and (0, 1, 0) it is (0, 0, 1); with three unit
        // normals along z the sum below is 3, so the triangle counts.
        const double g[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        double along = 0;
        for (int k = 0; k < 3; ++k) along += g[k] * (a[3 + k] + b[3 + k] + c[3 + k]);
        // A triangle without area gives 0 and is not counted; assimp's triangles are put to the
        // same strict test.
        count += along > 0;
    }
    return count;
}

void expect_bounds_near(const Bounds& ours, const Bounds& theirs, double tolerance) {
    ASSERT_EQ(ours.empty(), theirs.empty());
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(ours.min[c], theirs.min[c], tolerance) << "axis " << c;
        EXPECT_NEAR(ours.max[c], theirs.max[c], tolerance) << "axis " << c;
    }
}

// Every node's world transform: its origin where assimp puts it, and its
// rotation assimp's closest one. The nodes that miss are listed by name,
// with how far they miss.
void expect_nodes_near(const std::vector<const QIRNO_Node*>& nodes, const std::vector<aiMatrix4x4>& theirs,
                       const std::function<QIRNO_DualQuaternion(double)>& world, double tolerance) {
    // The lists are paired by position, so the loop needs them to be equally long.
    ASSERT_EQ(nodes.size(), theirs.size());
    std::ostringstream missed;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const QIRNO_DualQuaternion ours = world(nodes[k]->Index);
        const QIRNO_Vec3 t = ours.GetTranslation();
        const double moved =
            std::max({std::fabs(t.X - theirs[k].a4), std::fabs(t.Y - theirs[k].b4), std::fabs(t.Z - theirs[k].c4)});
        // The model's dual quaternions carry no scale or shear, so assimp's matrix is reduced to
        // its rotation before the two are compared.
        const auto rotation = qirno_test::closest_rotation(theirs[k]);
        // each axis of ours lands on assimp's
        double turned = 0;
        const QIRNO_Vec3 axes[3] = {QIRNO_Vec3(1, 0, 0), QIRNO_Vec3(0, 1, 0), QIRNO_Vec3(0, 0, 1)};
        for (int a = 0; a < 3; ++a) {
            const QIRNO_Vec3 axis = ours.GetRotation().Rotate(axes[a]);
            // Column a of the matrix is where it sends axis a: a quarter turn about z takes x to
            // (0, 1, 0), which is column 0.
            turned = std::max({turned, std::fabs(axis.X - rotation[0][a]), std::fabs(axis.Y - rotation[1][a]),
                               std::fabs(axis.Z - rotation[2][a])});
        }
        // Written as negated comparisons so that a NaN in either measure is a miss. The limit on
        // the axes is fixed because they have unit length, while the limit on the origins comes
        // from the caller.
        if (!(moved <= tolerance) || !(turned <= 1e-4))
            missed << " \"" << nodes[k]->Name << "\" (origin off by " << moved << ", axes by " << turned << ")";
    }
    EXPECT_EQ(missed.str(), "") << "tolerance " << tolerance;
}

// What a conversion gives beyond what assimp reads: copies of meshes drawn
// at nodes of different scales, and animations it cannot write.
struct Beyond {
    std::size_t meshCopies = 0;
    std::size_t animationsLeftOut = 0;
};

// Converts the file and holds the model against assimp's reading of it; for
// a file of one animation, also the animation at three of its frames.
// Each mesh's box is the least one around the positions it draws, in the
// mesh's own space.
void expect_box_of_its_vertices(const QIRNO_Mesh& mesh) {
    const auto floats = qirno_test::floats_of(mesh.VertexBuffer);
    const std::size_t stride = std::size_t(mesh.effective_vertex_format()->get_byte_size()) / 4;
    // The first vertex seeds both corners, so there must be one.
    ASSERT_GE(floats.size(), stride);
    double low[3] = {floats[0], floats[1], floats[2]}, high[3] = {floats[0], floats[1], floats[2]};
    for (std::size_t v = 0; v + stride <= floats.size(); v += stride)
        for (std::size_t k = 0; k < 3; ++k) {
            low[k] = std::min<double>(low[k], floats[v + k]);
            high[k] = std::max<double>(high[k], floats[v + k]);
        }
    ASSERT_TRUE(mesh.BboxMin && mesh.BboxMax);
    const double box[2][3] = {{mesh.BboxMin->X, mesh.BboxMin->Y, mesh.BboxMin->Z},
                              {mesh.BboxMax->X, mesh.BboxMax->Y, mesh.BboxMax->Z}};
    for (std::size_t k = 0; k < 3; ++k) {
        // Compared without a tolerance: the box has to hold the very values found in the buffer.
        EXPECT_EQ(box[0][k], low[k]) << "lowest along axis " << k;
        EXPECT_EQ(box[1][k], high[k]) << "highest along axis " << k;
    }
}

// Reads the file through assimp and through the converter, then compares counts, winding, names
// and boxes, next the rest pose, and last three frames when there is exactly one animation. A
// failed ASSERT here ends this file's checks, while a failed EXPECT lets the later ones run.
void expect_like_assimp(QIRNO_DLL& dll, const std::string& path, const Beyond& beyond = {}) {
    Assimp::Importer importer;
    const aiScene* scene = read_like_the_converter(importer, path);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    qirno_test::TempDir dir;
    // The animation files are looked for beside the model further down, so the output needs a
    // folder that holds nothing from another conversion.
    const std::string output = dir.file("out.qirno");
    dll.convert(path, output);
    const auto model = QIRNO_Model::from_path(output);
    const auto nodes = model_node_list(*model);

    // counts
    const auto sceneNodes = qirno_test::scene_node_list(*scene);
    EXPECT_EQ(model->NodeCount, std::int64_t(sceneNodes.size()));
    EXPECT_EQ(nodes.size(), sceneNodes.size());
    EXPECT_EQ(model->Meshes.size(), std::size_t(scene->mNumMeshes) + beyond.meshCopies);
    // Copies would add triangles that the scene does not have, so only the meshes that stand for
    // the scene's own are counted.
    std::size_t ourTriangles = 0, theirTriangles = 0;
    for (const auto& mesh : model->Meshes) {
        // copies come after the scene's meshes
        if (&mesh - model->Meshes.data() < std::ptrdiff_t(scene->mNumMeshes))
            ourTriangles += std::size_t(gm::vertex_get_number(mesh->VertexBuffer)) / 3;
        // the default material draws every mesh converted with the defaults
        const int format = mesh->effective_vertex_format()->get_hash();
        EXPECT_TRUE(format == 39 || format == 103) << "format " << format;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) theirTriangles += scene->mMeshes[m]->mNumFaces;
    EXPECT_EQ(ourTriangles, theirTriangles);
    // where a mesh is mirrored its corners run the other way, so that the
    // triangles that face along their normals in the file still do
    for (unsigned m = 0; m < std::min<std::size_t>(scene->mNumMeshes, model->Meshes.size()); ++m) {
        const aiMesh& mesh = *scene->mMeshes[m];
        std::size_t theirFront = 0;
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const unsigned* i = mesh.mFaces[f].mIndices;
            const aiVector3D n = mesh.mNormals[i[0]] + mesh.mNormals[i[1]] + mesh.mNormals[i[2]];
            // For assimp's vectors ^ is the cross product and * the dot product. ^ binds more
            // loosely than *, so the parentheses around it are needed.
            theirFront +=
                ((mesh.mVertices[i[1]] - mesh.mVertices[i[0]]) ^ (mesh.mVertices[i[2]] - mesh.mVertices[i[0]])) * n > 0;
        }
        EXPECT_EQ(front_facing(*model->Meshes[m]), theirFront) << "mesh " << m;
    }
    for (std::size_t k = 0; k < std::min(nodes.size(), sceneNodes.size()); ++k)
        EXPECT_EQ(nodes[k]->Name, sceneNodes[k]->mName.C_Str());
    for (const auto& mesh : model->Meshes) expect_box_of_its_vertices(*mesh);

    // at rest
    const auto rest = qirno_test::scene_world_transforms(*scene, nullptr, 0);
    const Bounds theirs = qirno_test::scene_bounds(*scene, rest);
    // A ten-thousandth of the scene's diagonal: 0.005 for a diagonal of 50. The floor keeps it
    // above zero when the scene is empty or a single point.
    const double tolerance = 1e-4 * std::max(theirs.size(), 1e-9);
    const auto restWorld = [&](double index) { return model->find_node(index)->Transform; };
    const auto restSkin = [&](double bone) {
        QIRNO_DualQuaternion offset;
        // Each bone takes eight numbers in the array, so bone 2 starts at 16.
        offset.FromArray(model->offset_array(), bone * 8);
        // The offset acts first and the node's transform after it, the counterpart of world *
        // offset in scene_bounds. The bone's index also serves as its node's index.
        return offset.Mul(restWorld(bone));
    };
    expect_bounds_near(model_bounds(*model, restWorld, restSkin), theirs, tolerance);
    expect_nodes_near(nodes, rest, restWorld, tolerance);

    // three times of the animation
    std::vector<std::filesystem::path> animations;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().extension() == ".qianim")
            animations.push_back(entry.path());
    EXPECT_EQ(animations.size(), std::size_t(scene->mNumAnimations) - beyond.animationsLeftOut);
    // Which file belongs to which of several animations is not worked out here, so such a scene is
    // compared at rest alone. The same goes for one whose animation was left out.
    if (scene->mNumAnimations != 1 || animations.size() != 1) {
        model->destroy();
        return;
    }
    const aiAnimation& source = *scene->mAnimations[0];
    const auto animation = QIRNO_Animation::from_path(animations[0].string());
    QIRNO_AnimationPlayer player(model);
    const QIRNO_AnimationInstance instance(animation);
    const double frames = double(animation->frame_count());
    // A rate of 0 means that the file gave none; 25 ticks a second are used then.
    const double ticksPerSecond = source.mTicksPerSecond > 0 ? source.mTicksPerSecond : 25.0;
    // Whole frames at the start, a third and two thirds: of 31 frames these are 0, 10 and 20.
    for (const double frame : {0.0, std::floor(frames / 3), std::floor(frames * 2 / 3)}) {
        SCOPED_TRACE("frame " + gm::string(frame));
        player.animate(instance, frame);
        // Goes from a frame to seconds to the file's own ticks: frame 10 at 30 frames a second and
        // 1000 ticks a second is tick 333.3. The cap keeps a frame past the end at the duration.
        const double ticks = std::min(frame / animation->TicsPerSecond * ticksPerSecond, source.mDuration);
        const auto posed = qirno_test::scene_world_transforms(*scene, &source, ticks);
        const auto world = [&](double index) { return player.get_node_transform(index); };
        // Unlike offset_array at rest, the player's array already has the offset worked in, so
        // nothing is multiplied here.
        const auto skin = [&](double bone) {
            QIRNO_DualQuaternion dq;
            dq.FromArray(*player.get_transform(), bone * 8);
            return dq;
        };
        expect_bounds_near(model_bounds(*model, world, skin), qirno_test::scene_bounds(*scene, posed), tolerance);
        expect_nodes_near(nodes, posed, world, tolerance);
    }
    // The player was made from the model, so it goes first.
    player.destroy();
    model->destroy();
}

class ConverterFidelity : public ::testing::Test {
protected:
    ConverterFidelity() : scope_(false, gm::os_linux) {}
    // The body runs before the members are destroyed, and after a failed test too, so options set
    // in one test do not reach the next.
    ~ConverterFidelity() override { qirno_test::reset_converter_options(); }

    // Declared before dll_, so it is in place when dll_ is made and undone after dll_ is gone.
    qirno_test::DataDirScope scope_;
    QIRNO_DLL dll_;
};

} // namespace

TEST_F(ConverterFidelity, RealFilesLandWhereAssimpPutsThem) {
    if (!std::filesystem::exists(assimp_models))
        GTEST_SKIP() << "assimp-testmodels is not installed (" << assimp_models << " is missing)";
    const std::vector<std::string> files = {
        "Collada/duck.dae",
        "Collada/teapots.DAE",
        "Collada/cube_with_2UVs.DAE",
        "Collada/kwxport_test_vcolors.dae",
        "Collada/teapot_instancenodes.DAE",
        "Collada/box_nested_animation.dae",
        "Collada/anims_with_full_rotations_between_keys.DAE",
        "FBX/spider.fbx",
        "FBX/cubes_with_mirroring_and_pivot.fbx",
        "FBX/box.fbx",
        "FBX/huesitos.fbx",
        "FBX/animation_with_skeleton.fbx",
        "glTF2/simple_skin/simple_skin.gltf",
        "glTF2/BoxTexcoords-glTF/boxTexcoords.gltf",
        "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
        "OBJ/spider.obj",
        "OBJ/cube_with_vertexcolors.obj",
        "3DS/fels.3ds",
        "3DS/RotatingCube.3DS",
        "3DS/CameraRollAnimWithChildObject.3ds",
        "PLY/Wuson.ply",
        "X/anim_test.x",
        "X/BCN_Epileptic.X",
        "X/test_cube_text.x",
    };
    // A failed ASSERT ends the checks of one file and the loop goes on to the next.
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        expect_like_assimp(dll_, assimp_models + file);
    }
}

namespace {

using nlohmann::json;

// Two keys in x, y, z, w order: no turn, then 90 degrees about z, whose z and w are the sine and
// cosine of 45 degrees.
const json quarter_turn = {0, 0, 0, 1, 0, 0, 0.7071068, 0.7071068};

// Adds a channel of linear keys at 0 and 1 second to the document's first
// animation, made on first use.
void key(qirno_test::GltfFixture& g, int node, const std::string& path, const std::vector<float>& values,
         const std::string& type) {
    // Looking up a missing entry makes an empty one, so the first key creates the animation and
    // later ones join it.
    if (g.document()["animations"].empty())
        g.animation("Clip");
    // Two times need two values in a row: eight numbers for a VEC4, six for a VEC3.
    g.channel(0, node, path, {0, 1}, values, type);
}

// A node "Grow" drawing a triangle, turning a quarter about z in a second
// with the scaling keys given, and its child "Tip" a unit along its x.
void growing(qirno_test::GltfFixture& g, const std::vector<float>& scaleKeys, const json& restScale) {
    const int mesh = g.triangle("Leaf");
    const int grow = g.node({{"name", "Grow"}, {"mesh", mesh}, {"scale", restScale}});
    // The unit is measured in Grow's space, so Tip's place in the scene shows Grow's scale: at
    // scale 2 it is two units away.
    const int tip = g.node({{"name", "Tip"}, {"mesh", mesh}, {"translation", {1, 0, 0}}});
    g.child(grow, tip);
    key(g, grow, "rotation", quarter_turn, "VEC4");
    key(g, grow, "scale", scaleKeys, "VEC3");
    key(g, grow, "translation", {0, 0, 0, 0, 3, 0}, "VEC3");
}

// glTF stores matrices column by column, so the translation sits in elements 12 to 14.
std::vector<float> translation_matrix(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

} // namespace

TEST_F(ConverterFidelity, WhatTheFileCannotHoldIsBakedOrNamed) {
    struct Case {
        const char* label;
        std::function<void(qirno_test::GltfFixture&)> build;
        // texts the warnings hold; none when empty
        std::vector<std::string> warnings;
        // every node and vertex where assimp puts it
        bool exact;
        Beyond beyond;
    };
    const std::vector<Case> cases = {
        {"two nodes of one name, the first animated",
         [](auto& g) {
             // The keys are given to the first Twin; the second has to stay at x = 3 although it
             // shares the name.
             const int mesh = g.triangle("Leaf");
             const int root = g.node({{"name", "Root"}});
             const int first = g.node({{"name", "Twin"}, {"mesh", mesh}});
             const int second = g.node({{"name", "Twin"}, {"mesh", mesh}, {"translation", {3, 0, 0}}});
             g.child(root, first);
             g.child(root, second);
             key(g, first, "rotation", quarter_turn, "VEC4");
         },
         {},
         true,
         {}},
        {"scaling keys at the rest scale, the child's offset scaled with them",
         [](auto& g) {
             // The scale is 2 at both keys and at rest, so Tip keeps its distance of 2 and no
             // warning is expected.
             growing(g, {2, 2, 2, 2, 2, 2}, {2, 2, 2});
         },
         {},
         true,
         {}},
        {"scaling keys away from the rest scale",
         [](auto& g) {
             // The scale goes from 1 to 3 against 1 at rest, so in the source Tip's distance from
             // Grow grows from 1 to 3. A warning has to name both nodes.
             growing(g, {1, 1, 1, 3, 3, 3}, {1, 1, 1});
         },
         {"node \"Grow\"", "node \"Tip\""},
         false,
         {}},
        {"a non-uniform scale under an animated rotation",
         [](auto& g) {
             // Stretching after a turn shears: at 45 degrees Turner's x and y axes become (0.71,
             // 2.12) and (-0.71, 2.12), no longer at right angles, which no rotation can give.
             const int stretch = g.node({{"name", "Stretch"}, {"scale", {1, 3, 1}}});
             const int turner = g.node({{"name", "Turner"}, {"mesh", g.triangle("Leaf")}});
             g.child(stretch, turner);
             key(g, turner, "rotation", quarter_turn, "VEC4");
         },
         {"node \"Turner\""},
         false,
         {}},
        {"a bone bound differently by two meshes",
         [](auto& g) {
             const json weights = {{"JOINTS_0", g.shorts(std::vector<std::uint16_t>(12, 0), "VEC4")},
                                   {"WEIGHTS_0", g.floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4")}};
             const int meshA = g.triangle("SkinnedA", weights);
             const int meshB = g.triangle("SkinnedB", weights);
             const int bone = g.node({{"name", "Bone"}, {"translation", {0, 1, 0}}});
             g.node({{"name", "A"}, {"mesh", meshA}, {"skin", 0}});
             g.node({{"name", "B"}, {"mesh", meshB}, {"skin", 1}});
             // The first matrix undoes the bone's place at y = 1, so SkinnedA rests where its
             // vertices say; the second also shifts by -2 in x. One bone thus has two offsets, and
             // both meshes must still land where assimp puts them.
             g.document()["skins"] = {
                 {{"joints", {bone}}, {"inverseBindMatrices", g.floats(translation_matrix(0, -1, 0), "MAT4")}},
                 {{"joints", {bone}}, {"inverseBindMatrices", g.floats(translation_matrix(-2, -1, 0), "MAT4")}}};
             key(g, bone, "rotation", quarter_turn, "VEC4");
         },
         {},
         true,
         {}},
        {"a mesh drawn at two scales",
         [](auto& g) {
             // The scene has one mesh, but its nodes draw it at scales 1 and 2, so the model is
             // expected to hold one copy more.
             const int mesh = g.triangle("Leaf");
             g.node({{"name", "Small"}, {"mesh", mesh}});
             g.node({{"name", "Large"}, {"mesh", mesh}, {"scale", {2, 2, 2}}, {"translation", {3, 0, 0}}});
         },
         {},
         true,
         {1, 0}},
        {"an animation of mesh shapes alone",
         [](auto& g) {
             const int mesh = g.triangle("Blob");
             // The target lifts each corner by 1 along z, and the keys below take its weight from
             // 0 to 1 while no node moves.
             g.document()["meshes"][0]["primitives"][0]["targets"] = {
                 {{"POSITION", g.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", true)}}};
             g.document()["meshes"][0]["weights"] = {0};
             const int node = g.node({{"name", "Blobby"}, {"mesh", mesh}});
             // This is the animation's only channel, so no animation file is expected and the
             // comparison ends with the rest pose.
             key(g, node, "weights", {0, 1}, "SCALAR");
         },
         {"animation \"Clip\"", "\"Blobby\"", "left out"},
         true,
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_test::GltfFixture g;
        c.build(g);
        qirno_test::TempDir dir;
        const std::string path = dir.write("fixture.gltf", g.text());
        ::testing::internal::CaptureStderr();
        // Where the result is not exact, only the conversion and its warnings are checked, not the
        // positions.
        if (c.exact) {
            expect_like_assimp(dll_, path, c.beyond);
        } else {
            dll_.convert(path, dir.file("out.qirno"));
        }
        // A failed ASSERT inside expect_like_assimp returns to this function, so the capture is
        // still ended here.
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        // An empty list is a demand of its own: nothing on the stream may say "warning".
        if (c.warnings.empty()) {
            EXPECT_EQ(warnings.find("warning"), std::string::npos) << warnings;
        }
        for (const std::string& text : c.warnings) EXPECT_NE(warnings.find(text), std::string::npos) << warnings;
    }
}
