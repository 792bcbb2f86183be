/*
 * Makes the run's shared objects on demand: a getter looks in the record inside DemoState, builds
 * what is still null and hands out the same object from then on. The terrain and the default
 * material pass through the depth-pass step first. All of it rests on demo_state(), which throws
 * outside a run.
 */
#include "demo/shared/run_objects.hpp"

#include "demo/shared/assets.hpp"
#include "demo/shared/demo_state.hpp"
#include "demo/shared/library_helpers.hpp"

namespace demo {

namespace {

// A clone of the terrain material with the two frames of a sprite asset as
// its base colour and its normal and smoothness.
std::shared_ptr<QIRNO_Material> terrain_layer(int sprite) {
    // Cloned so that the textures set below stay off the library's shared material.
    auto layer = clone_of(*qirno_builtin_material_terrain());
    layer->BaseOpacity = sprite_texture(sprite, 0);
    layer->NormalSmoothness = sprite_texture(sprite, 1);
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
    terrain->Splatmap = sprite_texture(sprite_terrain_splatmap, 0);
    terrain->build_layer_index();
    return terrain;
}

} // namespace

RunObjects& run_objects() { return demo_state().objects; }

QIRNO_ResourceManager& run_resource_manager() {
    RunObjects& objects = run_objects();
    if (!objects.resourceManager)
        objects.resourceManager = std::make_shared<QIRNO_ResourceManager>();
    return *objects.resourceManager;
}

const std::shared_ptr<QIRNO_Terrain>& run_terrain() {
    RunObjects& objects = run_objects();
    if (!objects.terrain) {
        // the layers are clones: they inherit the depth-only shader only if it comes first
        run_depth_pass_prepare();
        objects.terrain = terrain_build();
    }
    // A reference to the pointer inside the run's state: it dangles once demo_state_end() deletes
    // that state, so copy the pointer to keep the terrain longer.
    return objects.terrain;
}

void run_depth_pass_prepare() {
    RunObjects& objects = run_objects();
    if (objects.depthPassPrepared)
        return;
    qirno_builtin_material_terrain()->set_shader(QIRNO_ERenderPass::DepthOnly, qirno_builtin_shader_depth());
    qirno_builtin_material_default()->set_shader(QIRNO_ERenderPass::DepthOnly, qirno_builtin_shader_depth());
    // Set only after both calls, so if either throws, the next caller tries again.
    objects.depthPassPrepared = true;
}

const QIRNO_DefaultMaterial& run_default_material() {
    run_depth_pass_prepare();
    return *qirno_builtin_material_default();
}

} // namespace demo
