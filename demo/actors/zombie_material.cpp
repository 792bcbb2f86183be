#include "demo/actors/zombie_material.hpp"

#include "demo/actors/actor_links.hpp"
#include "demo/actors/zombie.hpp"
#include "demo/assets.hpp"
#include "demo/demo_state.hpp"
#include "demo/library_helpers.hpp"

namespace demo {

namespace {

ZombieMaterials& materials() { return demo_state().zombies; }

std::shared_ptr<QIRNO_DefaultMaterial> make_variant(const char* queue, int frame) {
    auto variant = clone_of(*MatZombie());
    variant->RenderQueue = std::make_shared<QIRNO_RenderQueue>(queue, 0.0);
    variant->BaseOpacity = actor_links::sprite_texture(sprite_zombie, frame);
    return variant;
}

} // namespace

const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombie() {
    ZombieMaterials& held = materials();
    if (held.base)
        return held.base;
    const QIRNO_VertexFormat& animated = *qirno_builtin_vformat_animated();
    held.shader = std::make_shared<QIRNO_DefaultShader>(shader_zombie, animated);
    held.shaderDepth = std::make_shared<QIRNO_BaseShader>(shader_zombie_depth, animated);
    auto material = clone_of(*qirno_builtin_material_default());
    material->set_shader(QIRNO_ERenderPass::Forward, held.shader)
        .set_shader(QIRNO_ERenderPass::DepthOnly, held.shaderDepth)
        .set_shader(QIRNO_ERenderPass::Id, qirno_builtin_shader_instance_id())
        .set_shader(QIRNO_ERenderPass::Shadows, held.shaderDepth);
    material->Culling = 0;
    held.base = std::move(material);
    return held.base;
}

const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombieMale() {
    ZombieMaterials& held = materials();
    if (!held.male)
        held.male = make_variant("MaleZombies", 0);
    return held.male;
}

const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombieFemale() {
    ZombieMaterials& held = materials();
    if (!held.female)
        held.female = make_variant("FemaleZombies", 1);
    return held.female;
}

void zombie_material_on_apply(const OZombie& zombie) {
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
    gm::shader_set_uniform_f(silhouette, 1.0, 1.0, 1.0, zombie.hurt);
}

} // namespace demo
