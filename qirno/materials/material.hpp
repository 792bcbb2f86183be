#pragma once

#include "qirno/core/state_generation.hpp"
#include "qirno/math/color.hpp"
#include "qirno/resources/resource.hpp"
#include "qirno/shaders/material_inputs.hpp"

#include "engine/core/sprite.hpp"
#include "engine/gpu/texture.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QIRNO_RenderQueue;
class QIRNO_Shader;
class QIRNO_VertexFormat;

// Textures given to from_json beside the document, by member name
// ("BaseOpacity", "NormalSmoothness", ...): the images a material file names
// under "__Textures", loaded by the resource manager.
using QIRNO_MaterialTextures = std::map<std::string, gm::Texture>;

// How geometry reaches the GPU: a shader per render pass, the queue its draws
// are recorded into, the fixed-function state set while it is current, an
// alpha-test threshold, a base colour and opacity texture and a callback on
// every apply. Materials are shared: made with std::make_shared, held by
// models, queues, the registry and the resource manager.
class QIRNO_Material : public QIRNO_Resource, public QIRNO_MaterialInputs {
public:
    static constexpr const char* ClassName_ = "QIRNO_Material";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Resource::ClassRecord_};

    // With a shader, the material takes part in the Forward pass only.
    explicit QIRNO_Material(std::shared_ptr<QIRNO_Shader> shader = nullptr);
    // A material that is current when it goes ends itself first.
    ~QIRNO_Material() override;

    // Bit p is set when the material has a shader for render pass p
    // (Shadows 1, DepthOnly 2, Forward 8, Alpha 16, Id 32).
    std::int64_t RenderPass = 0;
    // The shader of each render pass, 0 to 5; shared, not owned.
    std::array<std::shared_ptr<QIRNO_Shader>, 6> Shaders;
    // Where draws with this material are recorded; the default queue unless
    // set. Shared, not owned.
    std::shared_ptr<QIRNO_RenderQueue> RenderQueue;
    // Runs with the material at the end of every successful apply.
    std::function<void(QIRNO_Material&)> OnApply;

    // Handed to the engine's setters whenever the material becomes current.
    int BlendMode = 0; // gm::bm_normal
    int Culling = 2;   // gm::cull_counterclockwise
    bool ZWrite = true;
    bool ZTest = true;
    int ZFunc = 4; // gm::cmpfunc_lessequal
    // Not GPU state: the base shader uploads it as "qirno_AlphaTest".
    double AlphaTest = 1.0;
    bool AlphaBlend = false;
    int Mipmapping = 1; // gm::mip_on
    double MipBias = 0.0;
    int MipFilter = 2; // gm::tf_anisotropic
    double MipMin = 0.0;
    double MipMax = 16.0;
    double Anisotropy = 16.0;
    bool Filtering = true;
    bool Repeat = false;

    // The base colour and opacity texture that draws with this material pass
    // to the engine; none is the engine's null texture.
    gm::Texture BaseOpacity;

    // The name the material was last registered under (or, after copy, that
    // of the material copied from); none until then.
    const std::optional<std::string>& name() const { return name_; }

    // Binds the shader to the pass and sets its bit. A pass without a name
    // (2, or outside 0 to 5) throws QIRNO_Exception, as no file could store
    // it. A null shader is stored and the bit set all the same; apply then
    // skips that pass. Returns this material.
    QIRNO_Material& set_shader(int pass, std::shared_ptr<QIRNO_Shader> shader);
    // Whether the bit of the pass is set; false for a pass outside 0 to 63.
    bool has_shader(int pass) const;
    // The shader of the pass, null when there is none or no such pass.
    std::shared_ptr<QIRNO_Shader> get_shader(int pass) const;
    // Clears the bit and the slot of the pass; any other value changes
    // nothing. Returns this material.
    QIRNO_Material& remove_shader(int pass);

    // Bakes a constant colour (an engine colour 0xBBGGRR) and opacity (0 to
    // 1) into a one-texel sprite the material owns, and makes its texture
    // BaseOpacity; the sprite baked before is deleted. Needs a GPU context.
    QIRNO_Material& set_base_opacity(double color, double alpha);
    // The same from a colour's Red, Green, Blue and Alpha.
    QIRNO_Material& set_base_opacity(const QIRNO_Color& color);
    // A new one-texel sprite of the colour (channels 0 to 255, truncated)
    // and opacity, made on the shared bake surface; the caller owns it.
    static gm::Sprite _make_sprite(double red, double green, double blue, double alpha);
    // The sprite baked for BaseOpacity; none when the material baked none.
    gm::Sprite base_opacity_sprite() const { return baseOpacitySprite_; }

    // Copies this material's settings into `dest` (a copy into itself
    // changes nothing): the same shaders in an array of its own, the same
    // queue and callback, the GPU state, and BaseOpacity, with a duplicate of
    // a baked sprite. Members of subclasses that `dest` does not have are
    // left out. Returns this material.
    virtual const QIRNO_Material& copy(QIRNO_Material& dest) const;
    // A new material of this class with this material's settings.
    virtual std::shared_ptr<QIRNO_Material> clone() const;
    // Runs the destroy actions, leaves the resource manager and deletes the
    // baked sprites; the material is not to be used afterwards.
    void destroy() override;

    // Applies the material for geometry of the format in the current render
    // pass: makes the pass's shader variant current, the material current
    // with its GPU state, and uploads uniforms, each only when something
    // changed. False when the draw must be skipped (no shader for the pass,
    // or no variant for the format, which is reported on the debug output);
    // nothing has changed then. A material made before qirno_shutdown()
    // throws QIRNO_Exception instead.
    bool apply(const QIRNO_VertexFormat& vertexFormat);
    // Ends whatever material is current (qirno_material_reset). Returns this
    // material.
    QIRNO_Material& reset();

    // Writes the material's keys into `json` (replacing those of the same
    // names). A shader that was never registered throws QIRNO_Exception
    // before anything is written. Returns this material.
    virtual const QIRNO_Material& to_json(nlohmann::json& json) const;
    // Reads the keys `json` holds; textures come from `textures` (a texture
    // key in the document itself may only be null). Every key is checked
    // before any is applied, so a document that throws QIRNO_Exception
    // (naming the key) leaves the material as it was. Returns this material.
    QIRNO_Material& from_json(const nlohmann::json& json, const QIRNO_MaterialTextures& textures = {});

    // Writes the material as one line of JSON, creating the folder when
    // missing. Throws what to_json throws (leaving an old file as it was) and
    // when the file cannot be written.
    QIRNO_Material& to_file(const std::string& file) override;
    // Reads a material file at once, from one read of it: a digest is checked
    // on the bytes parsed. A missing file, a wrong digest, text that
    // is not a JSON object or a key of the wrong type or value throws
    // QIRNO_Exception naming the file (and the key); the material is then as
    // it was, except Path.
    QIRNO_Material& from_file(const std::string& file, const std::optional<std::string>& sha1 = std::nullopt) override;
    // from_file inside the call, reporting to the callback instead: (null,
    // this material) on success, (error, nothing) on every failure. Without a
    // callback a failure throws as from_file does. A material not made with
    // std::make_shared has no shared self to hand over and is refused at
    // once with a QIRNO_Exception, before anything is read.
    QIRNO_Material& from_file_async(const std::string& file, const std::optional<std::string>& sha1 = std::nullopt,
                                    QIRNO_LoadCallback callback = {}) override;

    double input_alpha_test() const override { return AlphaTest; }

protected:
    // Each class checks its own keys after its parent's and throws
    // QIRNO_Exception naming the first wrong one; nothing is changed.
    virtual void check_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) const;
    // Each class applies its own keys after its parent's; only called on a
    // document check_json_ accepted.
    virtual void read_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures);

    // Deletes an owned sprite and forgets it; none does nothing.
    static void delete_sprite_(gm::Sprite& sprite);

private:
    friend void qirno_material_register(const std::string& name, std::shared_ptr<QIRNO_Material> material);

    std::optional<std::string> name_;
    gm::Sprite baseOpacitySprite_;
    // Its shaders, sprites and queue belong to the library run it was made in.
    qirno::detail::LibraryStamp libraryStamp_;
};

// Ends the current material (popping the GPU state it pushed), then the
// current shader.
void qirno_material_reset();
