/*
 * Builds the zombies' materials on first use and keeps them in the run objects, where later calls
 * find them. The male and female variants are clones of one base material, so asking for either
 * builds the base first. Each zombie clones a variant again, and its apply handler ends in
 * zombie_material_on_apply, which hands that zombie's values to the shader.
 */
#include "demo/actors/zombie_material.hpp"

#include "demo/actors/zombie.hpp"
#include "demo/shared/assets.hpp"
#include "demo/shared/library_helpers.hpp"
#include "demo/shared/run_objects.hpp"

namespace demo {

namespace {

std::shared_ptr<QIRNO_DefaultMaterial> make_variant(const char* queue, int frame) {
    auto variant = clone_of(*MatZombie());
    // Set on the clone, so the base and the other variant keep their own queue and texture.
    variant->RenderQueue = std::make_shared<QIRNO_RenderQueue>(queue, 0.0);
    variant->BaseOpacity = sprite_texture(sprite_zombie, frame);
    return variant;
}

} // namespace

const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombie() {
    RunObjects& objects = run_objects();
    // The slot is filled only at the end, once the material is complete, and the reference
    // returned is to the slot itself.
    if (objects.zombieMaterial)
        return objects.zombieMaterial;
    const QIRNO_VertexFormat& animated = *qirno_builtin_vformat_animated();
    objects.zombieShader = std::make_shared<QIRNO_DefaultShader>(shader_zombie, animated);
    objects.zombieShaderDepth = std::make_shared<QIRNO_BaseShader>(shader_zombie_depth, animated);
    auto material = clone_of(*qirno_builtin_material_default());
    // One depth program serves both the depth and the shadow pass, so a dissolving body and its
    // shadow lose the same parts.
    material->set_shader(QIRNO_ERenderPass::Forward, objects.zombieShader)
        .set_shader(QIRNO_ERenderPass::DepthOnly, objects.zombieShaderDepth)
        .set_shader(QIRNO_ERenderPass::Id, qirno_builtin_shader_instance_id())
        .set_shader(QIRNO_ERenderPass::Shadows, objects.zombieShaderDepth);
    material->Culling = 0;
    objects.zombieMaterial = std::move(material);
    return objects.zombieMaterial;
}

const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombieMale() {
    RunObjects& objects = run_objects();
    if (!objects.zombieMaterialMale)
        objects.zombieMaterialMale = make_variant("MaleZombies", 0);
    return objects.zombieMaterialMale;
}

const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombieFemale() {
    RunObjects& objects = run_objects();
    if (!objects.zombieMaterialFemale)
        objects.zombieMaterialFemale = make_variant("FemaleZombies", 1);
    return objects.zombieMaterialFemale;
}

void zombie_material_on_apply(const OZombie& zombie) {
    // Uniforms are looked up on each call because the current program differs between passes.
    const gm::Shader program = gm::shader_current();
    const int color = gm::shader_get_uniform(program, "u_vDissolveColor");
    const int threshold = gm::shader_get_uniform(program, "u_fDissolveThreshold");
    const int range = gm::shader_get_uniform(program, "u_fDissolveRange");
    const int scale = gm::shader_get_uniform(program, "u_vDissolveScale");
    const int silhouette = gm::shader_get_uniform(program, "u_vSilhouette");
    gm::shader_set_uniform_f(color, 0.0, 1.0, 0.5);
    gm::shader_set_uniform_f(threshold, zombie.dissolve);
    gm::shader_set_uniform_f(range, 0.3);
    gm::shader_set_uniform_f(scale, 20.0, 20.0);
    // White, with hurt as the fourth component: ReceiveDamage sets it to 1, the full flash.
    gm::shader_set_uniform_f(silhouette, 1.0, 1.0, 1.0, zombie.hurt);
}

} // namespace demo
