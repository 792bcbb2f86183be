#include "tools/demo_assets/character_model.hpp"

#include "tools/demo_assets/character_rig.hpp"
#include "tools/demo_assets/skin_layout.hpp"

#include "qirno/math/dual_quaternion.hpp"
#include "qirno/model/mesh.hpp"
#include "qirno/model/node.hpp"
#include "qirno/model/vertex_format.hpp"

#include "engine/gpu/vertex_buffer.hpp"

#include <algorithm>
#include <array>

namespace character {
namespace {

// One body part: a box at rest in model space, bound to `bone`; with a
// `blend` bone its top face is shared half and half with that bone, so that
// the trunk bends smoothly at the spine's joints.
struct Box {
    Node bone;
    Vec min, max;
    Cell cell;
    Cell front = CellCount;
    Node blend = NodeCount;
};

// Left parts; the right side mirrors them in Y (the lower arm is split for
// the twist bone there).
const Box trunk[] = {
    {Pelvis, {-0.16, -0.32, 1.55}, {0.16, 0.32, 1.95}, CellPelvis},
    {Spine, {-0.15, -0.3, 1.95}, {0.15, 0.3, 2.2}, CellTorso, CellChestFront, Spine1},
    {Spine1, {-0.16, -0.32, 2.2}, {0.16, 0.32, 2.45}, CellTorso, CellChestFront, Chest},
    {Chest, {-0.18, -0.36, 2.45}, {0.18, 0.36, 2.95}, CellTorso, CellChestFront},
    {Neck, {-0.08, -0.08, 2.9}, {0.08, 0.08, 3.14}, CellNeck},
    {Head, {-0.2, -0.19, 3.12}, {0.22, 0.19, 3.6}, CellHead, CellFace},
};
const Box left_side[] = {
    {LeftUpperArm, {-0.09, 0.38, 2.18}, {0.09, 0.56, 2.9}, CellUpperArm},
    {LeftLowerArm, {-0.08, 0.39, 1.63}, {0.08, 0.55, 2.22}, CellLowerArm},
    {LeftHand, {-0.06, 0.42, 1.38}, {0.07, 0.52, 1.66}, CellHand},
    {LeftUpperLeg, {-0.12, 0.08, 0.9}, {0.12, 0.32, 1.65}, CellUpperLeg},
    {LeftLowerLeg, {-0.1, 0.1, 0.14}, {0.1, 0.3, 0.94}, CellLowerLeg},
    {LeftFoot, {-0.12, 0.1, 0.0}, {0.36, 0.3, 0.16}, CellFoot},
};

Node mirrored(Node n) {
    switch (n) {
    case LeftUpperArm: return RightUpperArm;
    case LeftLowerArm: return RightLowerArm;
    case LeftHand: return RightHand;
    case LeftUpperLeg: return RightUpperLeg;
    case LeftLowerLeg: return RightLowerLeg;
    case LeftFoot: return RightFoot;
    default: return n;
    }
}

std::vector<Box> body() {
    std::vector<Box> boxes(std::begin(trunk), std::end(trunk));
    for (const Box& b : left_side) {
        boxes.push_back(b);
        Box m = b;
        m.bone = mirrored(b.bone);
        m.min.y = -b.max.y;
        m.max.y = -b.min.y;
        if (m.bone == RightLowerArm) {
            const double split = nodes()[RightLowerArmTwist].position.z;
            Box lower = m;
            lower.bone = RightLowerArmTwist;
            lower.max.z = split + 0.02;
            m.min.z = split;
            boxes.push_back(lower);
        }
        boxes.push_back(m);
    }
    return boxes;
}

struct Corner {
    Vec p;
    double u, v;
};

// The quad of one face, corners in texture order (top left, top right,
// bottom right, bottom left as the face is seen from outside) with its
// outward normal and the direction in which u grows.
struct Face {
    std::array<Vec, 4> corners;
    Vec normal, tangent;
};

std::array<Face, 6> faces(const Vec& a, const Vec& b) {
    // seen from outside, upright faces have Z up; the top and bottom have +X
    // (the character's front) up in the picture
    return {{
        {{{{b.x, a.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}, {b.x, a.y, a.z}}}, {1, 0, 0}, {0, 1, 0}},
        {{{{a.x, b.y, b.z}, {a.x, a.y, b.z}, {a.x, a.y, a.z}, {a.x, b.y, a.z}}}, {-1, 0, 0}, {0, -1, 0}},
        {{{{b.x, b.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z}}}, {0, 1, 0}, {-1, 0, 0}},
        {{{{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z}, {a.x, a.y, a.z}}}, {0, -1, 0}, {1, 0, 0}},
        {{{{b.x, b.y, b.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}}}, {0, 0, 1}, {0, -1, 0}},
        {{{{b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}, {a.x, a.y, a.z}}}, {0, 0, -1}, {0, 1, 0}},
    }};
}

void write_vertex(gm::VertexBuffer vb, const Box& box, const Vec& p, const Face& face, double u, double v) {
    gm::vertex_position_3d(vb, p.x, p.y, p.z);
    gm::vertex_normal(vb, face.normal.x, face.normal.y, face.normal.z);
    gm::vertex_texcoord(vb, u, v);
    gm::vertex_float4(vb, face.tangent.x, face.tangent.y, face.tangent.z, 1.0);
    const bool shared = box.blend != NodeCount && p.z == box.max.z;
    gm::vertex_float4(vb, double(box.bone), double(shared ? box.blend : box.bone), 0, 0);
    gm::vertex_float4(vb, shared ? 0.5 : 1.0, shared ? 0.5 : 0.0, 0, 0);
}

// Where a part's faces land in the skins' bands (skin_layout.hpp): the
// head's front shows the face, its other faces the hair; bare arms, hands
// and the neck are skin; the trunk and upper arms the shirt; the hips and
// legs the trousers, the feet the shoes. Each rectangle keeps clear of its
// band's edges (the shoes, two texels high, of their own too) so that
// filtering never mixes in a neighbour.
struct UvRect {
    double u0, v0, u1, v1;
};
UvRect skin_rect(Cell cell) {
    using namespace demo_assets;
    const double inset = skin_band_inset, texel = 1.0 / skin_height;
    const auto band = [&](SkinBand b) {
        return UvRect{inset, skin_band_v0_inner(b), 1 - inset, skin_band_v1_inner(b)};
    };
    switch (cell) {
    case CellFace:
        return {skin_face_u0 + inset, skin_band_v0_inner(SkinBand::Face), skin_face_u1 - inset,
                skin_band_v1_inner(SkinBand::Face)};
    case CellHead:
        return {skin_hair_u0 + inset, skin_band_v0_inner(SkinBand::Face), skin_hair_u1 - inset,
                skin_band_v1_inner(SkinBand::Face)};
    case CellNeck:
    case CellLowerArm:
    case CellHand: return band(SkinBand::Skin);
    case CellTorso:
    case CellChestFront:
    case CellUpperArm: return band(SkinBand::Shirt);
    case CellFoot: return {inset, skin_shoes_v0 + texel / 2, 1 - inset, 1 - texel / 2};
    default: return {inset, skin_band_v0_inner(SkinBand::Trousers), 1 - inset, skin_shoes_v0 - inset};
    }
}

void write_box(gm::VertexBuffer vb, const Box& box) {
    const auto quads = faces(box.min, box.max);
    for (std::size_t f = 0; f < quads.size(); ++f) {
        const Face& face = quads[f];
        const UvRect r = skin_rect(f == 0 && box.front != CellCount ? box.front : box.cell);
        const std::array<std::pair<double, double>, 4> uv{{{r.u0, r.v0}, {r.u1, r.v0}, {r.u1, r.v1}, {r.u0, r.v1}}};
        // two triangles, counter-clockwise seen from outside
        for (int k : {0, 3, 2, 0, 2, 1}) write_vertex(vb, box, face.corners[k], face, uv[k].first, uv[k].second);
    }
}

} // namespace

std::shared_ptr<QIRNO_Model> make_character_model() {
    auto model = std::make_shared<QIRNO_Model>();
    std::vector<std::shared_ptr<QIRNO_Node>> tree(NodeCount);
    for (std::size_t i = 0; i < NodeCount; ++i) {
        const NodeInfo& info = nodes()[i];
        auto node = std::make_shared<QIRNO_Node>(model);
        node->Name = info.name;
        node->Index = double(i);
        node->IsBone = true;
        tree[i] = node;
        if (info.parent == NodeCount)
            model->RootNode = node;
        else
            tree[info.parent]->add_child(node);
    }
    // the rest pose, so that a model drawn without an animation stands
    Pose rest;
    std::vector<double> records;
    append_parent_records(rest, records);
    for (std::size_t i = 0; i < NodeCount; ++i) tree[i]->Transform.FromArray(records, double(i * 8));

    auto format = std::make_shared<QIRNO_VertexFormat>(true, true, true, false, true, true, false);
    auto mesh = std::make_shared<QIRNO_Mesh>(format, model);
    mesh->MaterialIndex = 0;
    mesh->VertexBuffer = gm::vertex_create_buffer();
    gm::vertex_begin(mesh->VertexBuffer, format->Raw);
    Vec low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (const Box& box : body()) {
        write_box(mesh->VertexBuffer, box);
        low = {std::min(low.x, box.min.x), std::min(low.y, box.min.y), std::min(low.z, box.min.z)};
        high = {std::max(high.x, box.max.x), std::max(high.y, box.max.y), std::max(high.z, box.max.z)};
    }
    gm::vertex_end(mesh->VertexBuffer);
    mesh->BboxMin = QIRNO_Vec3(low.x, low.y, low.z);
    mesh->BboxMax = QIRNO_Vec3(high.x, high.y, high.z);
    model->Meshes.push_back(mesh);
    model->RootNode->Meshes = {0};
    model->RootNode->set_renderable();

    model->NodeCount = NodeCount;
    model->BoneCount = NodeCount;
    model->offset_array() = offset_records();
    model->MaterialCount = 1;
    model->MaterialNames = {"Character"};
    model->Materials = {nullptr};
    model->IsLoaded = true;
    return model;
}

} // namespace character
