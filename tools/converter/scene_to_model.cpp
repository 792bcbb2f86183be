#include "tools/converter/scene_to_model.hpp"

#include "tools/converter/affine.hpp"
#include "tools/converter/scene_nodes.hpp"
#include "tools/converter/warnings.hpp"
#include "tools/converter/conversion_limits.hpp"

#include "qirno/math/dual_quaternion.hpp"
#include "qirno/model/vertex_format.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qirno_converter {

namespace {

bool on(double flag) { return flag != 0.0; }

class ByteWriter {
public:
    explicit ByteWriter(gm::detail::VertexBytes& out) : out_(out) {}
    void floats(std::initializer_list<float> values) {
        const std::size_t at = out_.size();
        out_.resize(at + values.size() * sizeof(float));
        std::memcpy(out_.data() + at, values.begin(), values.size() * sizeof(float));
    }
    void bytes(std::initializer_list<std::uint8_t> values) { out_.insert(out_.end(), values.begin(), values.end()); }

private:
    gm::detail::VertexBytes& out_;
};

// A unit vector at right angles to `n`: the cross product with the axis `n`
// leans on least, so it never vanishes.
aiVector3D any_perpendicular(const aiVector3D& n) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const aiVector3D axis = ax <= ay && ax <= az ? aiVector3D(1, 0, 0)
                            : ay <= az           ? aiVector3D(0, 1, 0)
                                                 : aiVector3D(0, 0, 1);
    aiVector3D t = axis ^ n;
    const float length = t.Length();
    return length > 0.0f ? t / length : aiVector3D(1, 0, 0);
}

// Up to four bone influences per vertex, by the bones' node indices.
struct Influences {
    float index[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
    int count = 0;
};

Vec3d vec(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// The mesh's vertices with `bake` taken on: positions moved by it, normals
// and tangents turned with it and made unit again, and the corners of every
// triangle reversed where it mirrors, so that front faces stay front faces.
std::shared_ptr<QIRNO_Mesh> convert_mesh(const aiMesh& mesh, const ConverterOptions& options,
                                         const std::map<std::string, int>& boneIndex, bool skinned,
                                         const Affine& bake) {
    QIRNO_VertexFormat::Record record;
    record.Vertices = true;
    record.Normals = mesh.HasNormals() && !on(options.disable_normal);
    // The default lit programs read texture coordinates and a tangent, so a
    // lit mesh without a UV map gets zero coordinates and a tangent made
    // from its normal instead of a format none of them draws; the options
    // still take either out.
    const bool fillUV =
        *record.Normals && !mesh.HasTextureCoords(0) && !on(options.disable_uv) && !on(options.disable_tangent);
    record.TextureCoords = (mesh.HasTextureCoords(0) || fillUV) && !on(options.disable_uv);
    record.TextureCoords2 =
        mesh.HasTextureCoords(0) && *record.TextureCoords && mesh.HasTextureCoords(1) && !on(options.disable_uv2);
    record.Colors = mesh.HasVertexColors(0) && !on(options.disable_color);
    record.TangentW = *record.Normals && *record.TextureCoords && (mesh.HasTangentsAndBitangents() || fillUV) &&
                      !on(options.disable_tangent);
    record.Bones = skinned;
    auto format = std::make_shared<QIRNO_VertexFormat>(record);

    std::vector<Influences> influences;
    if (format->Bones) {
        influences.resize(mesh.mNumVertices);
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            const aiBone& bone = *mesh.mBones[b];
            const auto found = boneIndex.find(bone.mName.C_Str());
            if (found == boneIndex.end())
                continue;
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                const aiVertexWeight& weight = bone.mWeights[w];
                if (weight.mVertexId >= mesh.mNumVertices)
                    continue;
                Influences& into = influences[weight.mVertexId];
                // keep the four heaviest
                int slot = into.count < 4 ? into.count++ : -1;
                if (slot < 0) {
                    slot = int(std::min_element(into.weight, into.weight + 4) - into.weight);
                    if (into.weight[slot] >= weight.mWeight)
                        continue;
                }
                into.index[slot] = float(found->second);
                into.weight[slot] = weight.mWeight;
            }
        }
        for (Influences& v : influences) {
            const float sum = v.weight[0] + v.weight[1] + v.weight[2] + v.weight[3];
            if (sum > 0.0f)
                for (float& w : v.weight) w /= sum;
        }
    }

    const float normalSign = on(options.flip_normal) ? -1.0f : 1.0f;
    const bool flipU = on(options.flip_uv_horizontally);
    // most meshes take on nothing: their numbers are copied as they stand
    const bool unbaked = difference(bake, Affine{}) == 0.0;
    const Mat3d normalMatrix = normal_matrix(bake.m);
    const bool mirrors = determinant(bake.m) < 0.0;
    const unsigned corners[2][3] = {{0, 1, 2}, {0, 2, 1}};
    gm::detail::VertexBytes bytes;
    bytes.reserve(std::size_t(mesh.mNumFaces) * 3 * std::size_t(format->get_byte_size()));
    ByteWriter out(bytes);
    // the box of the positions as written, in single precision, so that it
    // holds every vertex the file gives back
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool empty = true;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        for (const unsigned c : corners[mirrors ? 1 : 0]) {
            const unsigned i = face.mIndices[c];
            const Vec3d p = unbaked ? vec(mesh.mVertices[i]) : bake * vec(mesh.mVertices[i]);
            const float at[3] = {float(p[0]), float(p[1]), float(p[2])};
            out.floats({at[0], at[1], at[2]});
            for (int k = 0; k < 3; ++k) {
                low[k] = empty ? at[k] : std::min(low[k], at[k]);
                high[k] = empty ? at[k] : std::max(high[k], at[k]);
            }
            empty = false;
            Vec3d n = {0, 0, 1};
            if (format->Normals) {
                n = unbaked ? vec(mesh.mNormals[i]) : normalized(normalMatrix * vec(mesh.mNormals[i]));
                out.floats({float(n[0]) * normalSign, float(n[1]) * normalSign, float(n[2]) * normalSign});
                n = {n[0] * normalSign, n[1] * normalSign, n[2] * normalSign};
            }
            if (format->TextureCoords) {
                const aiVector3D uv = fillUV ? aiVector3D(0, 0, 0) : mesh.mTextureCoords[0][i];
                out.floats({flipU ? 1.0f - uv.x : uv.x, uv.y});
            }
            if (format->TextureCoords2) {
                const aiVector3D& uv = mesh.mTextureCoords[1][i];
                out.floats({flipU ? 1.0f - uv.x : uv.x, uv.y});
            }
            if (format->Colors) {
                const aiColor4D& col = mesh.mColors[0][i];
                out.bytes({colour_byte(col.r), colour_byte(col.g), colour_byte(col.b), colour_byte(col.a)});
            }
            if (format->TangentW && fillUV) {
                const aiVector3D t = any_perpendicular(aiVector3D(float(n[0]), float(n[1]), float(n[2])));
                out.floats({t.x, t.y, t.z, 1.0f});
            } else if (format->TangentW) {
                const Vec3d t = unbaked ? vec(mesh.mTangents[i]) : normalized(bake.m * vec(mesh.mTangents[i]));
                const Vec3d b = unbaked ? vec(mesh.mBitangents[i]) : bake.m * vec(mesh.mBitangents[i]);
                const Vec3d nxt = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
                const float sign = (nxt[0] * b[0] + nxt[1] * b[1] + nxt[2] * b[2]) < 0.0 ? -1.0f : 1.0f;
                out.floats({float(t[0]), float(t[1]), float(t[2]), sign});
            }
            if (format->Bones) {
                const Influences& v = influences[i];
                out.floats({v.index[0], v.index[1], v.index[2], v.index[3]});
                out.floats({v.weight[0], v.weight[1], v.weight[2], v.weight[3]});
            }
        }
    }

    auto result = std::make_shared<QIRNO_Mesh>(format);
    result->MaterialIndex = mesh.mMaterialIndex;
    result->BboxMin = QIRNO_Vec3(low[0], low[1], low[2]);
    result->BboxMax = QIRNO_Vec3(high[0], high[1], high[2]);
    result->VertexBuffer = gm::detail::vertex_buffer_create_from_bytes(std::move(bytes), format->Raw);
    return result;
}

// The vertices of a skinned mesh are placed by its bones alone, so they take
// on what its bind transforms hold beyond a rigid offset: each bone's rest
// times the offset the mesh gives it, split into a rigid offset per bone
// and one bake for the whole mesh. A bone already bound by an earlier mesh
// keeps its offset (the model file holds one per bone); this mesh's bake
// then takes on the difference, so its vertices still land as the file
// binds them. Fixes the offsets of the bones it binds first into `offsets`,
// by bone index; returns the mesh's bake.
Affine skin_bake(const aiMesh& mesh, const std::map<std::string, int>& boneIndex, const std::vector<SceneNode>& nodes,
                 const std::vector<int>& nodeOfBone, std::vector<std::optional<Affine>>& offsets) {
    struct Bind {
        int index;
        const char* name;
        Affine transform;
    };
    std::vector<Bind> binds;
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        const aiBone& bone = *mesh.mBones[b];
        const auto found = boneIndex.find(bone.mName.C_Str());
        if (found == boneIndex.end())
            continue;
        const Affine rest{nodes[std::size_t(nodeOfBone[std::size_t(found->second)])].rest, {0, 0, 0}};
        binds.push_back({found->second, bone.mName.C_Str(), rest * affine_from(bone.mOffsetMatrix)});
    }
    if (binds.empty())
        return {};

    Affine bake;
    const auto bound = std::find_if(binds.begin(), binds.end(), [&](const Bind& b) { return offsets[b.index]; });
    if (bound != binds.end()) {
        Affine unoffset;
        invert(*offsets[bound->index], unoffset);
        bake = unoffset * bound->transform;
    } else {
        bake = {split_rigid(binds.front().transform.m).rest, {0, 0, 0}};
    }
    Affine unbake;
    const bool invertible = invert(bake, unbake);
    for (const Bind& bind : binds) {
        const Affine offset = invertible ? bind.transform * unbake : bind.transform;
        const Affine rigid{split_rigid(offset.m).rotation, offset.t};
        if (!invertible || !is_rotation(offset.m, 1e-4)) {
            warn("bone \"" + std::string(bind.name) + "\" of mesh \"" + mesh.mName.C_Str() +
                 "\" is scaled unlike the mesh's other bones; the vertices it moves cannot land exactly");
        }
        if (!offsets[bind.index]) {
            offsets[bind.index] = rigid;
        } else if (!close(*offsets[bind.index], rigid)) {
            warn("bone \"" + std::string(bind.name) + "\" binds mesh \"" + mesh.mName.C_Str() +
                 "\" unlike an earlier mesh; the model file holds one offset per bone, so the earlier one is kept");
        }
    }
    return bake;
}

} // namespace

std::shared_ptr<QIRNO_Model> scene_to_model(const aiScene& scene, const ConverterOptions& options) {
    auto model = std::make_shared<QIRNO_Model>();
    const std::vector<SceneNode> nodes = scene_nodes(scene);

    // bones first: their node indices are their bone indices, and a bone is
    // the first node of its name
    std::set<std::string> boneNames;
    if (!on(options.disable_bone)) {
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b)
                boneNames.insert(scene.mMeshes[m]->mBones[b]->mName.C_Str());
        }
    }
    std::map<std::string, int> boneIndex;
    std::vector<int> nodeOfBone;
    std::vector<int> indexOf(nodes.size(), -1);
    int next = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const std::string name = nodes[k].node->mName.C_Str();
        if (boneNames.count(name) && !boneIndex.count(name)) {
            boneIndex[name] = next;
            nodeOfBone.push_back(int(k));
            indexOf[k] = next++;
        }
    }
    model->BoneCount = next;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (indexOf[k] < 0)
            indexOf[k] = next++;
    }
    model->NodeCount = next;

    std::vector<bool> skinned(scene.mNumMeshes, false);
    std::vector<Affine> bakes(scene.mNumMeshes);
    std::vector<std::optional<Affine>> offsets(std::size_t(model->BoneCount));
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        if (!on(options.disable_bone) && scene.mMeshes[m]->HasBones()) {
            skinned[m] = true;
            bakes[m] = skin_bake(*scene.mMeshes[m], boneIndex, nodes, nodeOfBone, offsets);
        }
    }
    auto& offsetArray = model->offset_array();
    offsetArray.assign(std::size_t(model->BoneCount) * 8, 0.0);
    for (std::size_t b = 0; b < offsets.size(); ++b) {
        const Affine offset = offsets[b].value_or(Affine{});
        to_dual_quaternion(offset.m, offset.t).ToArray(offsetArray, double(b) * 8);
    }

    // an unskinned mesh takes on the rest of the first node that draws it; a
    // node with another rest draws a copy of its own
    std::vector<bool> placed(scene.mNumMeshes, false);
    for (const SceneNode& entry : nodes) {
        for (unsigned i = 0; i < entry.node->mNumMeshes; ++i) {
            const unsigned m = entry.node->mMeshes[i];
            if (m < scene.mNumMeshes && !skinned[m] && !placed[m]) {
                bakes[m] = {entry.rest, {0, 0, 0}};
                placed[m] = true;
            }
        }
    }
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        auto mesh = convert_mesh(*scene.mMeshes[m], options, boneIndex, skinned[m], bakes[m]);
        mesh->Model = model;
        model->Meshes.push_back(mesh);
    }
    struct Copy {
        unsigned source;
        Affine bake;
        std::int64_t index;
    };
    std::vector<Copy> copies;
    const auto mesh_for = [&](unsigned m, const SceneNode& entry) -> std::int64_t {
        const Affine bake{entry.rest, {0, 0, 0}};
        if (skinned[m] || close(bakes[m], bake))
            return m;
        for (const Copy& copy : copies) {
            if (copy.source == m && close(copy.bake, bake))
                return copy.index;
        }
        auto mesh = convert_mesh(*scene.mMeshes[m], options, boneIndex, false, bake);
        mesh->Model = model;
        model->Meshes.push_back(mesh);
        copies.push_back({m, bake, std::int64_t(model->Meshes.size()) - 1});
        return copies.back().index;
    };

    // the tree, parents before children, as the scene has it
    std::vector<std::shared_ptr<QIRNO_Node>> made(nodes.size());
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const SceneNode& entry = nodes[k];
        auto node = std::make_shared<QIRNO_Node>(model);
        node->Name = entry.node->mName.C_Str();
        node->Index = indexOf[k];
        node->IsBone = boneIndex.count(node->Name) > 0 && boneIndex.at(node->Name) == indexOf[k];
        node->Transform = to_dual_quaternion(entry.rigid.m, entry.rigid.t);
        for (unsigned i = 0; i < entry.node->mNumMeshes; ++i) {
            if (entry.node->mMeshes[i] < scene.mNumMeshes)
                node->Meshes.push_back(mesh_for(entry.node->mMeshes[i], entry));
        }
        if (entry.parent >= 0)
            made[std::size_t(entry.parent)]->add_child(node);
        else
            model->RootNode = node;
        if (!node->Meshes.empty())
            node->set_renderable();
        made[k] = node;
    }
    if (!model->RootNode) {
        model->RootNode = std::make_shared<QIRNO_Node>(model);
        model->NodeCount = 1;
    }

    model->MaterialCount = scene.mNumMaterials;
    for (unsigned i = 0; i < scene.mNumMaterials; ++i) {
        model->MaterialNames.push_back(scene.mMaterials[i]->GetName().C_Str());
        model->Materials.push_back(nullptr);
    }
    model->IsLoaded = true;
    return model;
}

} // namespace qirno_converter
