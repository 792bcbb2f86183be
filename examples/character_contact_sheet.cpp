// The demo character in the middle of each of its animations, seen from its
// right side (so facing left), in a grid: the player's nine animations, with
// the generated pistol in the gun hand at the game's offset, then the
// zombie's four; then the aiming hand closer, from the right and from above,
// and the day sky on the sky sphere as the sky dome draws it. Each pose comes
// from the animation files through the animation player and is drawn skinned
// with the default material on the game's generated skins (sprites 13 and
// 16).
// Headless it draws one frame into character_contact_sheet.png, or into the
// path given; the files are read from the data folder, where the build
// generates them.
#include "engine/core/program_main.hpp"
#include "examples/example_command_line.hpp"
#include "qirno.hpp"
#include "qirno/materials/builtin_materials.hpp"
#include "qirno/materials/default_material.hpp"

#include <cmath>
#include <cstdio>
#include <optional>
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

// The pistol as the game has it: the generated OBJ through the library's
// importer, its three slots given the game's silver, dark grey and black.
std::shared_ptr<QIRNO_Model> load_gun(const std::string& path,
                                      std::vector<std::shared_ptr<QIRNO_DefaultMaterial>>& materials) {
    QIRNO_OBJImporter importer;
    importer.FlipUVVertically = true;
    const auto gun = importer.import_file(path);
    importer.destroy();
    gun->freeze();
    const QIRNO_Color colours[3] = {QIRNO_Color(192, 192, 192), QIRNO_Color(32, 32, 32), QIRNO_Color(0, 0, 0)};
    for (std::size_t k = 0; k < 3 && k < gun->Materials.size(); ++k) {
        auto m = std::static_pointer_cast<QIRNO_DefaultMaterial>(qirno::detail::qirno_default_material()->clone());
        m->set_base_opacity(colours[k]);
        if (k == 0)
            m->set_specular_color(colours[0]).set_normal_smoothness(QIRNO_Vec3(0, 0, 1), 0.8);
        gun->Materials[k] = m;
        materials.push_back(m);
    }
    return gun;
}

// The view and projection of a flat picture of `w` x `h` units about
// `centre`, seen from `eye` (relative to it) with `up` upwards.
void look_flat(const QIRNO_Vec3& centre, const QIRNO_Vec3& eye, const QIRNO_Vec3& up, double w, double h) {
    gm::matrix_set(gm::matrix_view, gm::matrix_build_lookat(centre.X + eye.X, centre.Y + eye.Y, centre.Z + eye.Z,
                                                            centre.X, centre.Y, centre.Z, up.X, up.Y, up.Z));
    gm::matrix_set(gm::matrix_projection, gm::matrix_build_projection_ortho(w, -h, 1, 100));
    qirno_camera_set_position(QIRNO_Vec3(centre.X + eye.X, centre.Y + eye.Y, centre.Z + eye.Z));
}

int run(int argc, char** argv) {
    int exit_code = 0;
    const std::optional<ExampleArguments> arguments =
        example_arguments(argc, argv, "example_character_contact_sheet",
                          "The generated character in the middle of each of its animations, on one sheet.",
                          "character_contact_sheet.png", exit_code);
    if (!arguments)
        return exit_code;
    const std::string& path = arguments->png;
    try {
        gm::GpuConfig config;
        config.width = width;
        config.height = height;
        config.title = "qirno character contact sheet";
        config.headless = true;
        gm::gpu_startup(config);
        qirno_startup();

        const std::string data = gm::data_directory();
        const std::string folder = data + "/Assets/Character/";
        const auto model = QIRNO_Model::from_path(folder + "Character.qirno");
        // the game's skins: the player's first look, the male and the
        // female zombie
        const gm::Sprite skins[2] = {gm::sprite_add(data + "/Sprites/Character.png", 2, false, false, 0, 0),
                                     gm::sprite_add(data + "/Sprites/Zombie.png", 2, false, false, 0, 0)};
        std::vector<std::shared_ptr<QIRNO_Material>> materials[3];
        for (int k = 0; k < 3; ++k) {
            auto m = qirno::detail::qirno_default_material()->clone();
            m->BaseOpacity = gm::sprite_get_texture(skins[k == 0 ? 0 : 1], k == 2 ? 1 : 0);
            materials[k] = {m};
        }
        std::vector<std::shared_ptr<QIRNO_DefaultMaterial>> gunMaterials;
        const auto gun = load_gun(data + "/Assets/Pistol.obj", gunMaterials);

        // the sky dome: the sphere with a clone of the library's sky material
        // showing the day sky
        const auto sphere = QIRNO_Model::from_path(data + "/QIRNO/Models/Sphere.qirno");
        sphere->freeze();
        const gm::Sprite skyImage = gm::sprite_add(data + "/QIRNO/Skies/Sky+60.png", 1, false, true, 0, 0);
        const auto skyMaterial = qirno::detail::qirno_material_sky()->clone();
        skyMaterial->BaseOpacity = gm::sprite_get_texture(skyImage, 0);
        const std::vector<std::shared_ptr<QIRNO_Material>> skyMaterials = {skyMaterial};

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
        look_flat(QIRNO_Vec3(sheet_w / 2, 0, -sheet_h / 2), QIRNO_Vec3(0, -50, 0), QIRNO_Vec3(0, 0, 1), sheet_w,
                  sheet_h);
        gm::gpu_set_ztestenable(true);
        gm::gpu_set_zwriteenable(true);

        // the gun's offset in the right hand's frame, as the player hangs it
        const auto gunOffset = gm::matrix_build(0, 0.1, 0.1, -90, 90, 0, 1, 1, 1);
        const auto draw_figure = [&](QIRNO_AnimationPlayer& player, int skin, const std::vector<double>& body) {
            gm::matrix_set(gm::matrix_world, body);
            const bool zombie = skin > 0;
            player.submit(&materials[skin]);
            if (!zombie) {
                const auto hand = player.get_node_transform(19).ToMatrix();
                gm::matrix_set(gm::matrix_world, gm::matrix_multiply(gm::matrix_multiply(gunOffset, hand), body));
                gun->submit();
            }
            qirno_material_reset();
        };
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
            // the zombies take turns, male and female
            const int skin = cell.zombie ? 1 + i % 2 : 0;
            draw_figure(*player, skin, gm::matrix_build(x, 0, z, 0, 0, 0, 1, 1, 1));
            players.push_back(player);
        }
        gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
        gm::surface_reset_target();

        // the gun hand of the aim, closer, in the next free cell
        const int view_w = int(cell_w * pixels_per_unit / 2), view_h = int(cell_h * pixels_per_unit);
        const double zoom = 3.5 * pixels_per_unit;
        // from the right and from above (the character's left at the top)
        const QIRNO_Vec3 eyes[2] = {QIRNO_Vec3(0, -50, 0), QIRNO_Vec3(0, 0, 50)};
        const QIRNO_Vec3 ups[2] = {QIRNO_Vec3(0, 0, 1), QIRNO_Vec3(0, 1, 0)};
        gm::Surface closeUps[2];
        {
            QIRNO_AnimationPlayer& aim = *players[4];
            const auto grip = gm::matrix_multiply(gunOffset, aim.get_node_transform(19).ToMatrix());
            // between the grip and the muzzle, so that the hand and the
            // whole gun show
            const QIRNO_Vec3 centre(grip[12] + 0.15, grip[13], grip[14]);
            for (int v = 0; v < 2; ++v) {
                closeUps[v] = gm::surface_create(view_w, view_h);
                gm::surface_set_target(closeUps[v]);
                gm::draw_clear_alpha(0x8C8680, 1.0);
                look_flat(centre, eyes[v], ups[v], view_w / zoom, view_h / zoom);
                gm::gpu_set_ztestenable(true);
                gm::gpu_set_zwriteenable(true);
                draw_figure(aim, 0, gm::matrix_build_identity());
                gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
                gm::gpu_set_ztestenable(false);
                gm::surface_reset_target();
            }
        }

        // the day sky as the sky dome draws it: the sphere a thousand times
        // its size about the camera, recorded into the sky's queue and
        // replayed, looking a little to the right of the sun
        const gm::Surface skyView = gm::surface_create(view_w * 2, view_h);
        {
            gm::surface_set_target(skyView);
            gm::draw_clear_alpha(gm::c_black, 1.0);
            const QIRNO_Vec3 eye(0, 0, 2);
            const double azimuth = 0.35, pitch = 28 * M_PI / 180;
            gm::matrix_set(gm::matrix_view,
                           gm::matrix_build_lookat(eye.X, eye.Y, eye.Z, eye.X + std::cos(pitch) * std::cos(azimuth),
                                                   eye.Y + std::cos(pitch) * std::sin(azimuth), eye.Z + std::sin(pitch),
                                                   0, 0, 1));
            gm::matrix_set(gm::matrix_projection,
                           gm::matrix_build_projection_perspective_fov(-80, -double(view_w * 2) / view_h, 1, 3000));
            qirno_camera_set_position(eye);
            gm::matrix_set(gm::matrix_world, gm::matrix_build(eye.X, eye.Y, eye.Z, 0, 0, 0, 1000, 1000, 1000));
            sphere->render(&skyMaterials);
            qirno_render_pass_set(QIRNO_ERenderPass::Forward);
            for (const auto& queue : qirno_render_queues_get()) {
                queue->submit();
                queue->clear();
            }
            qirno_material_reset();
            gm::matrix_set(gm::matrix_world, gm::matrix_build_identity());
            gm::surface_reset_target();
        }

        // the two views and the captions under each cell, in the frame's
        // own 2D view
        gm::surface_set_target(frame);
        const auto cell_x = [](int i) { return (i % columns) * cell_w * pixels_per_unit; };
        const auto cell_y = [](int i) { return (i / columns) * (cell_h * pixels_per_unit + label_h); };
        for (int v = 0; v < 2; ++v) gm::draw_surface(closeUps[v], cell_x(cell_count) + v * view_w, cell_y(cell_count));
        gm::draw_surface(skyView, cell_x(cell_count + 1), cell_y(cell_count + 1));
        gm::draw_set_colour(gm::c_white);
        const auto caption = [&](int i, const char* text) {
            gm::draw_text(cell_x(i) + 6, cell_y(i) + cell_h * pixels_per_unit + 2, text);
        };
        for (int i = 0; i < cell_count; ++i) caption(i, cells[i].animation);
        caption(cell_count, "Aim: the pistol, side and top");
        caption(cell_count + 1, "Sphere with Sky+60");
        gm::surface_reset_target();

        const bool saved = gm::surface_save(frame, path);
        if (saved)
            std::printf("wrote %s\n", path.c_str());
        else
            std::fprintf(stderr, "example_character_contact_sheet: could not write %s\n", path.c_str());
        for (auto& p : players) p->destroy();
        for (auto& list : materials) list[0]->destroy();
        for (auto& m : gunMaterials) m->destroy();
        skyMaterial->destroy();
        gun->destroy();
        sphere->destroy();
        model->destroy();
        gm::surface_free(skyView);
        for (gm::Surface view : closeUps) gm::surface_free(view);
        gm::surface_free(frame);
        qirno_shutdown();
        gm::sprite_delete(skyImage);
        for (gm::Sprite s : skins) gm::sprite_delete(s);
        gm::gpu_shutdown();
        return saved ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "example_character_contact_sheet: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    return gm::program_main("example_character_contact_sheet", [&] { return run(argc, argv); });
}
