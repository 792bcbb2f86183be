#pragma once

// The shader class the whole drawing path rests on: a QIRNO_Shader with the
// uploads every library program shares. Per draw: instance id, material
// index, bones, batch data. Per material: colour multiplier, alpha test,
// texture offset and scale, shadow-map bias. Per program switch (on_set):
// camera position and exposure, image-based, ambient, directional and
// punctual light, fog and a default ambient-occlusion texture.
//
// Every setter looks its uniform up by name on the program current in the
// engine at the moment of the call and keeps no handle, so one setter serves
// every program, and a program without the name ignores it. No setter
// checks which shader is current. Each returns the shader, so calls chain.
// The setters are virtual: on_set and set_material reach a subclass's own.

#include "qirno/math/color.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"
#include "qirno/scene/punctual_lights.hpp"
#include "qirno/shaders/shader.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QIRNO_DirectionalLight;
class QIRNO_ImageBasedLight;

class QIRNO_BaseShader : public QIRNO_Shader {
public:
    static constexpr const char* ClassName_ = "QIRNO_BaseShader";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Shader::ClassRecord_};

    QIRNO_BaseShader() { inherit_(ClassRecord_); }
    explicit QIRNO_BaseShader(gm::Shader shader) : QIRNO_Shader(shader) { inherit_(ClassRecord_); }
    QIRNO_BaseShader(gm::Shader shader, const QIRNO_VertexFormat& vertexFormat) : QIRNO_Shader(shader, vertexFormat) {
        inherit_(ClassRecord_);
    }

    // The older name of the limit; nothing reads it.
    double MaxPointLights = 8.0;
    // Punctual-light slots that set_punctual_lights fills; the programs
    // declare as many.
    double MaxPunctualLights = 8.0;

    // "qirno_TextureOffset" and "qirno_TextureScale", two floats each.
    virtual QIRNO_BaseShader& set_texture_offset(const QIRNO_Vec2& offset);
    virtual QIRNO_BaseShader& set_texture_scale(const QIRNO_Vec2& scale);
    // "qirno_Bones": 8 reals a bone (a dual quaternion, real then dual).
    // Borrowed for the call; sent as given.
    virtual QIRNO_BaseShader& set_bones(std::span<const double> bones);
    // "qirno_BatchData": the batch's per-copy data, as its producer lays it out.
    virtual QIRNO_BaseShader& set_batch_data(std::span<const double> data);
    virtual QIRNO_BaseShader& set_alpha_test(double value);
    // Empty takes the published camera position or exposure.
    virtual QIRNO_BaseShader& set_cam_pos(std::optional<QIRNO_Vec3> position = std::nullopt);
    virtual QIRNO_BaseShader& set_exposure(std::optional<double> value = std::nullopt);
    // "qirno_InstanceID": the id's four low bytes, lowest first, each / 255;
    // a fraction is dropped and bits above 31 are ignored. Empty takes the
    // current instance id.
    virtual QIRNO_BaseShader& set_instance_id(std::optional<double> id = std::nullopt);
    virtual QIRNO_BaseShader& set_material_index(double index);

    // The scene lighting. A null or empty argument takes the published value
    // of the moment.
    virtual QIRNO_BaseShader& set_ibl(std::shared_ptr<QIRNO_ImageBasedLight> light = nullptr);
    virtual QIRNO_BaseShader& set_ambient_light(std::optional<QIRNO_Color> up = std::nullopt,
                                                std::optional<QIRNO_Color> down = std::nullopt);
    virtual QIRNO_BaseShader& set_directional_light(std::shared_ptr<QIRNO_DirectionalLight> light = nullptr);
    // The older name of set_punctual_lights, which it calls.
    QIRNO_BaseShader& set_point_lights(const QIRNO_PunctualLightList* lights = nullptr);
    // Packs the first MaxPunctualLights enabled lights, in list order, into
    // "qirno_LightPunctualDataA" (8 floats a slot) and
    // "qirno_LightPunctualDataB" (6 floats a slot); empty slots are zero.
    virtual QIRNO_BaseShader& set_punctual_lights(const QIRNO_PunctualLightList* lights = nullptr);
    virtual QIRNO_BaseShader& set_fog(std::optional<QIRNO_Color> color = std::nullopt,
                                      std::optional<double> intensity = std::nullopt,
                                      std::optional<double> start = std::nullopt,
                                      std::optional<double> end = std::nullopt);

    // Camera, exposure, the scene lighting, then the white texture on
    // "qirno_SSAO" (a published global sampler of that name replaces it).
    void on_set() override;
    // Colour multiplier, alpha test, texture offset and scale, shadow-map bias.
    QIRNO_BaseShader& set_material(const QIRNO_MaterialInputs& material) override;

protected:
    // The program a table of locations was looked up on: the current shader
    // and its build. Every program build of the run has its own number, also
    // across a restart of the graphics layer (whose device ids start again),
    // so an equal pair means the table is the current program's.
    struct ProgramStamp {
        std::int64_t shader = -1;
        std::uint64_t build = 0;
        // True when the current program is another (the table is to be
        // looked up again), and then stamped with it.
        bool renew();
    };

private:
    // The per-draw uniforms' locations on the program they were looked up
    // on; looked up again whenever the current shader or its build differs,
    // so a setter still acts on the program current at the call.
    struct DrawUniforms {
        ProgramStamp stamp;
        int instanceId = -1;
        int materialIndex = -1;
        int bones = -1;
        int batchData = -1;
        // the material's and the camera's, set at every material apply
        int baseOpacityMultiplier = -1;
        int alphaTest = -1;
        int textureOffset = -1;
        int textureScale = -1;
        int shadowmapBias = -1;
        int camPos = -1;
        int exposure = -1;
    };
    const DrawUniforms& draw_uniforms_();
    DrawUniforms drawUniforms_;
};

namespace qirno::detail {

// The punctual-light slots the lit programs declare: no shader packs more.
constexpr int program_punctual_slots = 8;

// The punctual-light packing shared with the programs: slot k of A holds
// position, range, red / 255, green / 255, blue / 255 and alpha of the k-th
// light that `admit` takes, slot k of B for a spot light 1, the cosines of
// its inner and outer angles and its direction, zeros otherwise. Writes into
// a and b, which it resizes to slots * 8 and slots * 6 zeros first.
void qirno_pack_punctual_lights(const QIRNO_PunctualLightList& lights, int slots,
                                const std::function<bool(const QIRNO_PunctualLight&)>& admit, std::vector<double>& a,
                                std::vector<double>& b);

// The slot that the packing above gives `light` in `lights`, -1 when it
// packs it in none (not in the list, disabled, refused by `admit`, or past
// the slots).
int qirno_punctual_slot_of(const QIRNO_PunctualLightList& lights, int slots,
                           const std::function<bool(const QIRNO_PunctualLight&)>& admit,
                           const QIRNO_PunctualLight* light);

// The value of "qirno_ShadowCasterSlot" for a program that packs `lights` so:
// -1 when the published caster ("qirno_ShadowCasterIndex") is the
// directional light, the caster's slot when the program packs it, else -2,
// which shadows no light.
double qirno_shadow_caster_slot(const QIRNO_PunctualLightList& lights, int slots,
                                const std::function<bool(const QIRNO_PunctualLight&)>& admit);

// The id's four low bytes as the programs receive them.
std::array<double, 4> qirno_instance_id_to_uniform(double id);

// MaxPunctualLights as a slot count: a whole number of at least 0.
int qirno_punctual_slot_count(double maxPunctualLights);

} // namespace qirno::detail
