#include "demo/run_objects.hpp"

#include "demo/assets.hpp"
#include "demo/game_globals.hpp"

namespace demo {

namespace {

// The library's terrain material, the shared one.
std::shared_ptr<QIRNO_Material> terrain_material() { return qirno_builtin_material_terrain(); }

// A clone of the terrain material with the two frames of a sprite asset as
// its base colour and its normal and smoothness.
std::shared_ptr<QIRNO_Material> terrain_layer(int sprite) {
    auto layer = std::static_pointer_cast<QIRNO_DefaultMaterial>(terrain_material()->clone());
    layer->BaseOpacity = gm::sprite_get_texture(gm::sprite_asset(sprite), 0);
    layer->NormalSmoothness = gm::sprite_get_texture(gm::sprite_asset(sprite), 1);
    return layer;
}

std::shared_ptr<QIRNO_Terrain> terrain_build() {
    const auto layer1 = terrain_layer(sprite_terrain_dirt);
    const auto layer0 = terrain_layer(sprite_terrain_grass);
    auto terrain = std::make_shared<QIRNO_Terrain>(gm::sprite_asset(sprite_terrain_heightmap));
    terrain->Scale = QIRNO_Vec3(4, 4, 1);
    terrain->TextureRepeat = QIRNO_Vec2(32);
    terrain->Layer[0] = layer0;
    terrain->Layer[1] = layer1;
    terrain->Splatmap = gm::sprite_get_texture(gm::sprite_asset(sprite_terrain_splatmap), 0);
    terrain->build_layer_index();
    return terrain;
}

} // namespace

QIRNO_ResourceManager& run_resource_manager() {
    GameGlobals& g = global();
    if (!g.resourceManager)
        g.resourceManager = std::make_shared<QIRNO_ResourceManager>();
    return *g.resourceManager;
}

const std::shared_ptr<QIRNO_Terrain>& run_terrain() {
    GameGlobals& g = global();
    if (!g.terrain) {
        // the layers are clones: they inherit the depth-only shader only if it comes first
        run_depth_pass_prepare();
        g.terrain = terrain_build();
    }
    return g.terrain;
}

void run_depth_pass_prepare() {
    GameGlobals& g = global();
    if (g.depthPassPrepared)
        return;
    terrain_material()->set_shader(QIRNO_ERenderPass::DepthOnly, qirno_builtin_shader_depth());
    qirno_builtin_material_default()->set_shader(QIRNO_ERenderPass::DepthOnly, qirno_builtin_shader_depth());
    g.depthPassPrepared = true;
}

const QIRNO_DefaultMaterial& run_default_material() {
    run_depth_pass_prepare();
    return *qirno_builtin_material_default();
}

} // namespace demo
