#include "tools/converter/scene_to_model.hpp"

#include "qirno/math/dual_quaternion.hpp"
#include "qirno/model/vertex_format.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace qirno_converter {

namespace {

bool on(double flag) { return flag != 0.0; }

QIRNO_DualQuaternion rigid_part(const aiMatrix4x4& m) {
    aiVector3D scaling, position;
    aiQuaternion rotation;
    m.Decompose(scaling, rotation, position);
    QIRNO_DualQuaternion dq;
    dq.FromTranslationRotation(QIRNO_Vec3(position.x, position.y, position.z),
                               QIRNO_Quaternion(rotation.x, rotation.y, rotation.z, rotation.w));
    return dq;
}

struct NodeEntry {
    const aiNode* node;
    aiMatrix4x4 global;
};

void collect(const aiNode* node, const aiMatrix4x4& parent, std::vector<NodeEntry>& out) {
    const aiMatrix4x4 global = parent * node->mTransformation;
    out.push_back({node, global});
    for (unsigned i = 0; i < node->mNumChildren; ++i) collect(node->mChildren[i], global, out);
}

std::uint8_t colour_byte(float c) {
    const float scaled = std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f);
    return static_cast<std::uint8_t>(scaled);
}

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

std::shared_ptr<QIRNO_Mesh> convert_mesh(const aiMesh& mesh, const ConverterOptions& options,
                                         const std::map<std::string, int>& boneIndex) {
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
    record.Bones = mesh.HasBones() && !on(options.disable_bone);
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
    gm::detail::VertexBytes bytes;
    bytes.reserve(std::size_t(mesh.mNumFaces) * 3 * std::size_t(format->get_byte_size()));
    ByteWriter out(bytes);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        for (unsigned c = 0; c < 3; ++c) {
            const unsigned i = face.mIndices[c];
            const aiVector3D& p = mesh.mVertices[i];
            out.floats({p.x, p.y, p.z});
            aiVector3D n(0, 0, 1);
            if (format->Normals) {
                n = mesh.mNormals[i] * normalSign;
                out.floats({n.x, n.y, n.z});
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
                const aiVector3D t = any_perpendicular(n);
                out.floats({t.x, t.y, t.z, 1.0f});
            } else if (format->TangentW) {
                const aiVector3D& t = mesh.mTangents[i];
                const aiVector3D& b = mesh.mBitangents[i];
                const aiVector3D nxt = n ^ t;
                const float sign = (nxt * b) < 0.0f ? -1.0f : 1.0f;
                out.floats({t.x, t.y, t.z, sign});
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
    result->VertexBuffer = gm::detail::vertex_buffer_create_from_bytes(std::move(bytes), format->Raw);
    return result;
}

} // namespace

std::shared_ptr<QIRNO_Model> scene_to_model(const aiScene& scene, const ConverterOptions& options) {
    auto model = std::make_shared<QIRNO_Model>();

    std::vector<NodeEntry> nodes;
    if (scene.mRootNode)
        collect(scene.mRootNode, aiMatrix4x4(), nodes);

    // bones first: their node indices are their bone indices
    std::map<std::string, const aiBone*> bones;
    if (!on(options.disable_bone)) {
        for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
            for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b) {
                const aiBone* bone = scene.mMeshes[m]->mBones[b];
                bones.emplace(bone->mName.C_Str(), bone);
            }
        }
    }
    std::map<std::string, int> boneIndex;
    std::vector<int> indexOf(nodes.size(), -1);
    int next = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const std::string name = nodes[k].node->mName.C_Str();
        if (bones.count(name) && !boneIndex.count(name)) {
            boneIndex[name] = next;
            indexOf[k] = next++;
        }
    }
    model->BoneCount = next;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (indexOf[k] < 0)
            indexOf[k] = next++;
    }
    model->NodeCount = next;

    auto& offsets = model->offset_array();
    offsets.assign(std::size_t(model->BoneCount) * 8, 0.0);
    for (const auto& [name, index] : boneIndex) {
        const auto dq = rigid_part(bones.at(name)->mOffsetMatrix);
        dq.ToArray(offsets, double(index) * 8);
    }

    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        auto mesh = convert_mesh(*scene.mMeshes[m], options, boneIndex);
        mesh->Model = model;
        model->Meshes.push_back(mesh);
    }

    // the tree, parents before children, as the scene has it
    std::map<const aiNode*, std::shared_ptr<QIRNO_Node>> made;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const aiNode* source = nodes[k].node;
        auto node = std::make_shared<QIRNO_Node>(model);
        node->Name = source->mName.C_Str();
        node->Index = indexOf[k];
        node->IsBone = boneIndex.count(node->Name) > 0 && boneIndex.at(node->Name) == indexOf[k];
        node->Transform = rigid_part(nodes[k].global);
        for (unsigned i = 0; i < source->mNumMeshes; ++i) {
            if (source->mMeshes[i] < scene.mNumMeshes)
                node->Meshes.push_back(source->mMeshes[i]);
        }
        if (source->mParent && made.count(source->mParent))
            made.at(source->mParent)->add_child(node);
        else
            model->RootNode = node;
        if (!node->Meshes.empty())
            node->set_renderable();
        made[source] = node;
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
