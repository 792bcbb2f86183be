#include "demo/flow/init.hpp"

#include "demo/assets.hpp"
#include "demo/game_globals.hpp"
#include "demo/rooms.hpp"
#include "qirno.hpp"

namespace demo {

namespace {

// The library's terrain material, the shared one, by its registered name.
std::shared_ptr<QIRNO_Material> terrain_material() { return qirno_material_get("QIRNO_MATERIAL_TERRAIN"); }

// A clone of the terrain material with the two frames of a sprite asset as
// its base colour and its normal and smoothness.
std::shared_ptr<QIRNO_Material> terrain_layer(int sprite) {
    auto layer = std::static_pointer_cast<QIRNO_DefaultMaterial>(terrain_material()->clone());
    layer->BaseOpacity = gm::sprite_get_texture(gm::sprite_asset(sprite), 0);
    layer->NormalSmoothness = gm::sprite_get_texture(gm::sprite_asset(sprite), 1);
    return layer;
}

} // namespace

void OInit::on_create() {
    gm::randomize();
    global().day = gm::choose(true, false);
    // before the layer clones below, so that they inherit the depth shader
    terrain_material()->set_shader(QIRNO_ERenderPass::DepthOnly, qirno_builtin_shader_depth());
    qirno_builtin_material_default()->set_shader(QIRNO_ERenderPass::DepthOnly, qirno_builtin_shader_depth());
    global().resourceManager = std::make_shared<QIRNO_ResourceManager>();
    const auto layer1 = terrain_layer(sprite_terrain_dirt);
    const auto layer0 = terrain_layer(sprite_terrain_grass);
    global().terrain = std::make_shared<QIRNO_Terrain>(gm::sprite_asset(sprite_terrain_heightmap));
    QIRNO_Terrain& terrain = *global().terrain;
    terrain.Scale = QIRNO_Vec3(4, 4, 1);
    terrain.TextureRepeat = QIRNO_Vec2(32);
    terrain.Layer[0] = layer0;
    terrain.Layer[1] = layer1;
    terrain.Splatmap = gm::sprite_get_texture(gm::sprite_asset(sprite_terrain_splatmap), 0);
    terrain.build_layer_index();
    gm::room_goto(room_demo);
}

} // namespace demo
