/*
 * Keeps a material's shader slots in step with its pass bits, bakes plain colours into textures
 * and copies settings between materials. A baked colour is drawn on a one-texel surface shared by
 * all materials, then taken off as a sprite that this material owns and BaseOpacity points into.
 * Whatever replaces that sprite therefore has to replace BaseOpacity as well.
 */
#include "qirno/materials/material.hpp"

#include "qirno/materials/material_render_hooks.hpp"
#include "qirno/materials/materials_state.hpp"

#include "engine/core/math.hpp"
#include "engine/gpu/draw.hpp"
#include "engine/gpu/gpu_scopes.hpp"
#include "engine/gpu/surface.hpp"

namespace {

// The passes that have a name, so a file can store their shaders.
bool is_named_pass(int pass) { return pass == 0 || pass == 1 || pass == 3 || pass == 4 || pass == 5; }

} // namespace

QIRNO_Material::QIRNO_Material(std::shared_ptr<QIRNO_Shader> shader) {
    inherit_(ClassRecord_);
    RenderQueue = qirno::detail::material_render_queue_default();
    // Pass 3 is Forward: its bit is 1 << 3 = 8.
    if (shader != nullptr)
        set_shader(3, std::move(shader));
}

QIRNO_Material::~QIRNO_Material() {
    auto* state = qirno::detail::materials_state_if_started();
    // Without this the shared state would keep a pointer to a dead object, and the GPU state
    // pushed by apply would stay on the stack. When the lookup gives null, there is nothing to
    // end.
    if (state != nullptr && state->qirnoMaterialCurrent == this)
        qirno_material_reset();
}

QIRNO_Material& QIRNO_Material::set_shader(int pass, std::shared_ptr<QIRNO_Shader> shader) {
    // Tested before anything changes, so a refused pass leaves bits and slots alone; it also keeps
    // the array index below within 0 to 5.
    if (!is_named_pass(pass))
        throw QIRNO_Exception("Invalid render pass " + std::to_string(pass) + " for a shader!");
    RenderPass |= std::int64_t{1} << pass;
    Shaders[static_cast<std::size_t>(pass)] = std::move(shader);
    return *this;
}

// The range is tested first because shifting a 64-bit value by a negative count or by 64 and more
// is undefined. With RenderPass 8, pass 3 gives (8 >> 3) & 1 = 1.
bool QIRNO_Material::has_shader(int pass) const { return pass >= 0 && pass < 64 && ((RenderPass >> pass) & 1) != 0; }

std::shared_ptr<QIRNO_Shader> QIRNO_Material::get_shader(int pass) const {
    if (pass < 0 || pass >= static_cast<int>(Shaders.size()))
        return nullptr;
    return Shaders[static_cast<std::size_t>(pass)];
}

QIRNO_Material& QIRNO_Material::remove_shader(int pass) {
    // Pass 2 is accepted here although set_shader refuses it, since the public array may have been
    // filled directly.
    if (pass < 0 || pass >= static_cast<int>(Shaders.size()))
        return *this;
    RenderPass &= ~(std::int64_t{1} << pass);
    Shaders[static_cast<std::size_t>(pass)] = nullptr;
    return *this;
}

QIRNO_Material& QIRNO_Material::set_base_opacity(double color, double alpha) {
    delete_sprite_(baseOpacitySprite_);
    // The engine colour is split into channels: 0x0080FF gives red 255, green 128 and blue 0.
    baseOpacitySprite_ =
        _make_sprite(gm::color_get_red(color), gm::color_get_green(color), gm::color_get_blue(color), alpha);
    BaseOpacity = gm::sprite_get_texture(baseOpacitySprite_, 0);
    return *this;
}

QIRNO_Material& QIRNO_Material::set_base_opacity(const QIRNO_Color& color) {
    delete_sprite_(baseOpacitySprite_);
    baseOpacitySprite_ = _make_sprite(color.Red, color.Green, color.Blue, color.Alpha);
    BaseOpacity = gm::sprite_get_texture(baseOpacitySprite_, 0);
    return *this;
}

gm::Sprite QIRNO_Material::_make_sprite(double red, double green, double blue, double alpha) {
    gm::Surface& surface = qirno::detail::materials_state().bakeSurface;
    // Surfaces are volatile, so the shared one is made again whenever it has gone; the reference
    // stores the new handle for later bakes.
    if (!gm::surface_exists(surface))
        surface = gm::surface_create(1, 1);
    {
        // The inner block ends the drawing to the surface before the sprite is taken from it.
        const gm::SurfaceTargetScope target(surface);
        gm::draw_clear_alpha(gm::make_colour_rgb(red, green, blue), alpha);
    }
    return gm::sprite_create_from_surface(surface, 0, 0, 1, 1, false, false, 0, 0);
}

void QIRNO_Material::delete_sprite_(gm::Sprite& sprite) {
    if (sprite.is_none())
        return;
    gm::sprite_delete(sprite);
    // Forgetting the handle makes a second call return at the top.
    sprite = gm::Sprite();
}

const QIRNO_Material& QIRNO_Material::copy(QIRNO_Material& dest) const {
    // a copy into itself would delete the baked sprite it is about to duplicate
    if (&dest == this)
        return *this;
    dest.name_ = name_;
    dest.RenderPass = RenderPass;
    dest.Shaders = Shaders;
    dest.RenderQueue = RenderQueue;
    dest.OnApply = OnApply;
    dest.BlendMode = BlendMode;
    dest.Culling = Culling;
    dest.ZWrite = ZWrite;
    dest.ZTest = ZTest;
    dest.ZFunc = ZFunc;
    dest.AlphaTest = AlphaTest;
    dest.AlphaBlend = AlphaBlend;
    dest.Mipmapping = Mipmapping;
    dest.MipBias = MipBias;
    dest.MipFilter = MipFilter;
    dest.MipMin = MipMin;
    dest.MipMax = MipMax;
    dest.Anisotropy = Anisotropy;
    dest.Filtering = Filtering;
    dest.Repeat = Repeat;
    delete_sprite_(dest.baseOpacitySprite_);
    if (!baseOpacitySprite_.is_none()) {
        // Each material gets a sprite of its own, so deleting one does not take away the other's
        // texture. A texture that was not baked is shared by its handle instead.
        dest.baseOpacitySprite_ = gm::sprite_duplicate(baseOpacitySprite_);
        dest.BaseOpacity = gm::sprite_get_texture(dest.baseOpacitySprite_, 0);
    } else {
        dest.BaseOpacity = BaseOpacity;
    }
    return *this;
}

std::shared_ptr<QIRNO_Material> QIRNO_Material::clone() const {
    auto material = std::make_shared<QIRNO_Material>();
    copy(*material);
    return material;
}

void QIRNO_Material::destroy() {
    QIRNO_Resource::destroy();
    // the material keeps naming the sprite, now stale, so that a reader sees
    // what it held; deleting a sprite twice does nothing
    if (!baseOpacitySprite_.is_none())
        gm::sprite_delete(baseOpacitySprite_);
}
