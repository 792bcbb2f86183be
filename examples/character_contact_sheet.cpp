// The demo character in the middle of each of its animations, seen from its
// right side (so facing left), in a grid: the player's nine animations (with a stand-in for
// the pistol on the gun hand, at the game's offset), then the zombie's four. Each pose comes from the animation files
// through the animation player and is drawn skinned with the default material on a skin laid out in the model's texture
// cells. Headless it draws one frame into character_contact_sheet.png, or into the path given; the files are read from
// the data folder, where the build generates them.
#include "qirno.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"
#include "qirno/model/vertex_format_record.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int columns = 5;
constexpr double cell_w = 6.0, cell_h = 4.6, pixels_per_unit = 36.0;
constexpr int label_h = 18;
constexpr int width = int(columns * cell_w * pixels_per_unit);
constexpr int rows = 3;
constexpr int height = int(rows * (cell_h * pixels_per_unit + label_h));

struct Cell {
    const char* animation;
    bool zombie;
};
const Cell cells[] = {
    {"Character_Idle", false},      {"Character_Walk", false},       {"Character_Run", false},
    {"Character_Jump", false},      {"Character_Aim", false},        {"Character_Shoot", false},
    {"Character_PunchLeft", false}, {"Character_PunchRight", false}, {"Character_Interact_ground", false},
    {"Zombie_Idle", true},          {"Zombie_Walk", true},           {"Zombie_Attack", true},
    {"Zombie_Death", true},
};
constexpr int cell_count = int(std::size(cells));

// A 64 x 64 skin in the model's 4 x 4 cells (head, face, torso, chest front,
// pelvis, upper arm, lower arm, hand, upper leg, lower leg, foot, neck).
gm::Sprite make_skin(bool zombie) {
    constexpr int size = 64, cell = 16;
    const std::uint32_t skin = zombie ? 0x7FA86B : 0xE0B090, shirt = zombie ? 0x6A5A48 : 0x3A6AB8;
    const std::uint32_t trousers = zombie ? 0x40444A : 0x2A2E3A, shoes = 0x3A2A1E;
    const std::uint32_t colours[12] = {zombie ? 0x5A7A4Au : 0x4A3020u,
                                       skin,
                                       shirt,
                                       shirt,
                                       trousers,
                                       shirt,
                                       skin,
                                       skin,
                                       trousers,
                                       trousers,
                                       shoes,
                                       skin};
    gm::detail::SpriteImage image;
    image.width = image.height = size;
    std::vector<std::uint8_t> px(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int c = (y / cell) * 4 + x / cell, u = x % cell, v = y % cell;
            std::uint32_t rgb = c < 12 ? colours[c] : 0xFF00FF;
            // eyes and a mouth on the face, a stripe across the chest
            if (c == 1 && (((u == 4 || u == 11) && v >= 5 && v <= 7) || (v == 11 && u >= 5 && u <= 10)))
                rgb = zombie ? 0xC02020 : 0x202020;
            if (c == 3 && v >= 6 && v <= 8)
                rgb = zombie ? 0x503A2A : 0xE8E8E8;
            const std::size_t p = std::size_t(y * size + x) * 4;
            px[p] = std::uint8_t(rgb >> 16);
            px[p + 1] = std::uint8_t(rgb >> 8);
            px[p + 2] = std::uint8_t(rgb);
            px[p + 3] = 255;
        }
    image.frames.push_back(std::move(px));
    return gm::detail::sprite_create(std::move(image));
}

// A stand-in for the pistol in its own space: the grip about the origin,
// the barrel along -X at the height of 0.2, the top at +Z.
gm::VertexBuffer make_gun() {
    const gm::VertexBuffer vb = gm::vertex_create_buffer();
    gm::vertex_begin(vb, qirno::detail::qirno_vformat_default()->Raw);
    const auto box = [&](std::array<double, 3> a, std::array<double, 3> b) {
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                std::array<std::array<double, 3>, 4> q;
                for (int k = 0; k < 4; ++k) {
                    q[k][axis] = side ? b[axis] : a[axis];
                    q[k][u] = (k == 1 || k == 2) ? b[u] : a[u];
                    q[k][v] = (k >= 2) ? b[v] : a[v];
                }
                std::array<double, 3> n{0, 0, 0};
                n[axis] = side ? 1 : -1;
                const int order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
                for (int k : order[side]) {
                    gm::vertex_position_3d(vb, q[k][0], q[k][1], q[k][2]);
                    gm::vertex_normal(vb, n[0], n[1], n[2]);
                    gm::vertex_texcoord(vb, 0.5, 0.5);
                    gm::vertex_float4(vb, 1, 0, 0, 1);
                }
            }
    };
    box({-0.55, -0.04, 0.13}, {0.06, 0.04, 0.26});    // slide and barrel
    box({-0.05, -0.035, -0.14}, {0.06, 0.035, 0.14}); // grip
    gm::vertex_end(vb);
    return vb;
}

} // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "character_contact_sheet.png";
    try {
        gm::GpuConfig config;
        config.width = width;
        config.height = height;
        config.title = "qirno character contact sheet";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_startup();

        const std::string folder = gm::data_directory() + "/Assets/Character/";
        const auto model = QIRNO_Model::from_path(folder + "Character.qirno");
        const gm::Sprite skins[2] = {make_skin(false), make_skin(true)};
        std::vector<std::shared_ptr<QIRNO_Material>> materials[2];
        for (int k = 0; k < 2; ++k) {
            auto m = qirno::detail::qirno_default_material()->clone();
            m->BaseOpacity = gm::sprite_get_texture(skins[k], 0);
            materials[k] = {m};
        }
        auto gunMaterial =
            std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
        gunMaterial->set_base_opacity(QIRNO_Color(60, 60, 64));
        const gm::VertexBuffer gun = make_gun();

        qirno_light_directional_set(std::make_shared<QIRNO_DirectionalLight>(QIRNO_Color(255, 248, 235, 1.5),
                                                                             QIRNO_Vec3(0.4, 0.8, -0.6).Normalize()));
        qirno_light_ambient_set_up(QIRNO_Color(120, 125, 140, 1));
        qirno_light_ambient_set_down(QIRNO_Color(60, 55, 50, 1));

        const gm::Surface frame = gm::surface_create(width, height);
        gm::surface_set_target(frame);
        gm::draw_clear_alpha(0x403830, 1.0);
        // seen from its right (-Y), the character faces left: the picture's
        // x grows towards -X
        const double sheet_w = width / pixels_per_unit, sheet_h = height / pixels_per_unit;
        gm::matrix_set(gm::matrix_view,
                       gm::matrix_build_lookat(sheet_w / 2, -50, -sheet_h / 2, sheet_w / 2, 0, -sheet_h / 2, 0, 0, 1));
        gm::matrix_set(gm::matrix_projection, gm::matrix_build_projection_ortho(sheet_w, -sheet_h, 1, 100));
        qirno_camera_set_position(QIRNO_Vec3(sheet_w / 2, -50, -sheet_h / 2));
        gm::gpu_set_ztestenable(true);
        gm::gpu_set_zwriteenable(true);

        const auto gunOffset = gm::matrix_build(0, 0.1, 0.1, -90, 90, 0, 1, 1, 1);
        std::vector<std::shared_ptr<QIRNO_AnimationPlayer>> players;
        for (int i = 0; i < cell_count; ++i) {
            const Cell& cell = cells[i];
            const int r = i / columns, c = i % columns;
            auto animation = QIRNO_Animation::from_path(folder + cell.animation + ".qianim");
            auto player = std::make_shared<QIRNO_AnimationPlayer>(model);
            player->play(animation, false);
            // the middle of the animation
            player->update((std::floor(animation->Duration / 2) + 0.25) / animation->TicsPerSecond * 1e6);
            // feet at the cell's bottom, room ahead for the arms and behind
            // for a fall
            const double x = sheet_w - (c * cell_w + 2.0);
            const double z = -(r + 1) * (cell_h + label_h / pixels_per_unit) + 0.2;
            const auto body = gm::matrix_build(x, 0, z, 0, 0, 0, 1, 1, 1);
            gm::matrix_set(gm::matrix_world, body);
            player->submit(&materials[cell.zombie ? 1 : 0]);
            if (!cell.zombie) {
                const auto hand = player->get_node_transform(19).ToMatrix();
                gm::matrix_set(gm::matrix_world, gm::matrix_multiply(gm::matrix_multiply(gunOffset, hand), body));
                if (gunMaterial->apply(*qirno::detail::qirno_vformat_default()))
                    gm::vertex_submit(gun, gm::pr_trianglelist, gunMaterial->BaseOpacity);
            }
            qirno_material_reset();
            players.push_back(player);
        }
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        gm::gpu_set_ztestenable(false);
        gm::surface_reset_target();

        // captions under each figure, in the frame's own 2D view
        gm::surface_set_target(frame);
        gm::draw_set_colour(gm::c_white);
        for (int i = 0; i < cell_count; ++i) {
            const int r = i / columns, c = i % columns;
            const double y = (r + 1) * (cell_h * pixels_per_unit + label_h) - label_h + 2;
            gm::draw_text(c * cell_w * pixels_per_unit + 6, y, cells[i].animation);
        }
        gm::surface_reset_target();

        const bool saved = gm::surface_save(frame, path);
        std::printf(saved ? "wrote %s\n" : "could not write %s\n", path.c_str());
        for (auto& p : players) p->destroy();
        for (auto& list : materials) list[0]->destroy();
        gunMaterial->destroy();
        model->destroy();
        gm::vertex_delete_buffer(gun);
        gm::surface_free(frame);
        qirno_shutdown();
        for (gm::Sprite s : skins) gm::sprite_delete(s);
        gm::gpu_shutdown();
        return saved ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "character_contact_sheet: %s\n", e.what());
        return 1;
    }
}
