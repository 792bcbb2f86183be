// A material as a JSON document and as a material file.

#include "qirno/materials/material.hpp"

#include "qirno/core/json_load.hpp"
#include "qirno/materials/material_json.hpp"
#include "qirno/materials/material_render_hooks.hpp"
#include "qirno/shaders/shader.hpp"
#include "qirno/shaders/shader_registry.hpp"

#include "engine/core/buffer.hpp"
#include "engine/core/error.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"

using namespace qirno::detail;

namespace {

// The shader a "Shaders" entry names, checked; the pass name is checked by
// the caller.
std::shared_ptr<QIRNO_Shader> named_shader(const std::string& passName, const nlohmann::json& value) {
    // The type is tested first because get would otherwise throw the JSON library's own exception,
    // which the handlers for QIRNO_Exception in from_file and from_file_async would not catch.
    if (!value.is_string())
        material_json_refuse("Shaders", "registered shader names, but \"" + passName + "\" holds none");
    const std::string name = value.get<std::string>();
    // Names are resolved through the registry, so a shader must be registered before a document
    // that names it is read.
    auto shader = qirno_shader_get(name);
    if (shader == nullptr)
        throw QIRNO_Exception("Invalid shader \"" + name + "\" for render pass \"" + passName + "\"!");
    return shader;
}

} // namespace

const QIRNO_Material& QIRNO_Material::to_json(nlohmann::json& json) const {
    // Collected in a separate object, so that an unregistered shader throws while `json` is still
    // untouched.
    nlohmann::json shaders = nlohmann::json::object();
    for (int pass = 0; pass < static_cast<int>(Shaders.size()); ++pass) {
        const auto& shader = Shaders[static_cast<std::size_t>(pass)];
        // A pass whose bit is set but whose shader is null is left out, so that bit does not
        // survive being saved and read back.
        if (shader == nullptr)
            continue;
        const std::string passName = material_render_pass_name(pass);
        const auto& name = shader->get_name();
        if (!name)
            throw QIRNO_Exception("Cannot save to JSON, shader for render pass \"" + passName +
                                  "\" is not registered!");
        shaders[passName] = *name;
    }
    json["Shaders"] = std::move(shaders);
    // A queue without a name is left out instead of refused. A reader of the document then keeps
    // the queue it already has.
    if (const auto queueName = material_render_queue_name(RenderQueue.get()))
        json["RenderQueue"] = *queueName;
    // From here on the members are written as they stand. BaseOpacity and OnApply are not written
    // at all, so a material read back needs its texture and callback from elsewhere.
    json["BlendMode"] = BlendMode;
    json["Culling"] = Culling;
    json["ZWrite"] = ZWrite;
    json["ZTest"] = ZTest;
    json["ZFunc"] = ZFunc;
    json["AlphaTest"] = AlphaTest;
    json["AlphaBlend"] = AlphaBlend;
    json["Mipmapping"] = Mipmapping;
    json["MipBias"] = MipBias;
    json["MipFilter"] = MipFilter;
    json["MipMin"] = MipMin;
    json["MipMax"] = MipMax;
    json["Anisotropy"] = Anisotropy;
    json["Filtering"] = Filtering;
    json["Repeat"] = Repeat;
    return *this;
}

QIRNO_Material& QIRNO_Material::from_json(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) {
    if (!json.is_object())
        throw QIRNO_Exception("Invalid material JSON: expected an object!");
    // Both calls are virtual, so the checks of every subclass finish before the first member of
    // any class changes.
    check_json_(json, textures);
    read_json_(json, textures);
    return *this;
}

void QIRNO_Material::check_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) const {
    // A key that is not there is no fault, here or below: its member keeps its value. A document
    // can thus be a partial override, as {"Culling": 0} changes the culling and nothing else.
    if (const auto* shaders = material_json_find(json, "Shaders")) {
        if (!shaders->is_object())
            material_json_refuse("Shaders", "an object of render pass names to shader names");
        for (const auto& [passName, value] : shaders->items()) {
            // Called for its refusal of unknown pass names; the number it returns is needed only
            // when the document is applied. The same goes for the shader looked up next.
            material_render_pass_value(passName);
            named_shader(passName, value);
        }
    }
    if (const auto* queue = material_json_find(json, "RenderQueue")) {
        if (!queue->is_string())
            material_json_refuse("RenderQueue", "a render queue name");
        const std::string name = queue->get<std::string>();
        if (material_render_queue_find(name) == nullptr)
            throw QIRNO_Exception("Invalid render queue \"" + name + "\"!");
    }
    // "OnApply" is not checked: file data never becomes a callable, so the
    // key is ignored
    const auto checkChoice = [&](const char* key, int lowest, int highest) {
        if (const auto* value = material_json_find(json, key))
            material_json_choice(*value, key, lowest, highest);
    };
    const auto checkBool = [&](const char* key) {
        if (const auto* value = material_json_find(json, key))
            material_json_bool(*value, key);
    };
    const auto checkNumber = [&](const char* key) {
        if (const auto* value = material_json_find(json, key))
            material_json_number(*value, key);
    };
    // Both bounds are allowed values: Culling accepts its default of 2 and refuses 3, and ZFunc
    // starts at 1, so 0 is refused.
    checkChoice("BlendMode", 0, 3);
    checkChoice("Culling", 0, 2);
    checkBool("ZWrite");
    checkBool("ZTest");
    checkChoice("ZFunc", 1, 8);
    checkNumber("AlphaTest");
    checkBool("AlphaBlend");
    checkChoice("Mipmapping", 0, 2);
    checkNumber("MipBias");
    checkChoice("MipFilter", 0, 2);
    checkNumber("MipMin");
    checkNumber("MipMax");
    // No range is checked for plain numbers. An anisotropy of 40 is accepted and stored as 40, and
    // is brought down to 16 only when the material is applied.
    checkNumber("Anisotropy");
    checkBool("Filtering");
    checkBool("Repeat");
    // Called even when the document lacks the key, because the texture may come from `textures`
    // instead.
    material_json_texture(material_json_find(json, "BaseOpacity"), textures, "BaseOpacity");
}

void QIRNO_Material::read_json_(const nlohmann::json& json, const QIRNO_MaterialTextures& textures) {
    // Passes are added to those already bound: a document that names only Forward leaves a Shadows
    // shader in place. Names are looked up again, as the check did not keep its results.
    if (const auto* shaders = material_json_find(json, "Shaders"))
        for (const auto& [passName, value] : shaders->items())
            set_shader(material_render_pass_value(passName), named_shader(passName, value));
    if (const auto* queue = material_json_find(json, "RenderQueue"))
        RenderQueue = material_render_queue_find(queue->get<std::string>());
    const auto readChoice = [&](const char* key, int& member) {
        // One wide range serves all four choices, the highest being 8 for ZFunc. The narrower
        // limits were enforced by check_json_; without that step a Culling of 7 would get through
        // here.
        if (const auto* value = material_json_find(json, key))
            member = material_json_choice(*value, key, 0, 8);
    };
    const auto readBool = [&](const char* key, bool& member) {
        if (const auto* value = material_json_find(json, key))
            member = material_json_bool(*value, key);
    };
    const auto readNumber = [&](const char* key, double& member) {
        if (const auto* value = material_json_find(json, key))
            member = material_json_number(*value, key);
    };
    readChoice("BlendMode", BlendMode);
    readChoice("Culling", Culling);
    readBool("ZWrite", ZWrite);
    readBool("ZTest", ZTest);
    readChoice("ZFunc", ZFunc);
    readNumber("AlphaTest", AlphaTest);
    readBool("AlphaBlend", AlphaBlend);
    readChoice("Mipmapping", Mipmapping);
    readNumber("MipBias", MipBias);
    readChoice("MipFilter", MipFilter);
    readNumber("MipMin", MipMin);
    readNumber("MipMax", MipMax);
    readNumber("Anisotropy", Anisotropy);
    readBool("Filtering", Filtering);
    readBool("Repeat", Repeat);
    // Without a texture for this key, the present one and its baked sprite both stay. Otherwise
    // the sprite has to go along with the old texture: copy prefers a baked sprite to BaseOpacity
    // and would hand the old colour to the destination.
    if (material_json_has_texture(json, textures, "BaseOpacity")) {
        delete_sprite_(baseOpacitySprite_);
        BaseOpacity = material_json_texture(material_json_find(json, "BaseOpacity"), textures, "BaseOpacity");
    }
}

QIRNO_Material& QIRNO_Material::to_file(const std::string& file) {
    nlohmann::json json = nlohmann::json::object();
    // before the folder or the file is touched: a material that cannot be
    // named writes nothing
    to_json(json);
    const std::string folder = gm::filename_dir(file);
    // A bare file name has no folder part, so there is nothing to create.
    if (!folder.empty() && !gm::directory_exists(folder))
        gm::directory_create(folder);
    const std::string text = gm::json_stringify(json);
    // The extra byte keeps the starting size above zero, and the buffer is freed by its owner even
    // when the save below throws.
    const gm::UniqueBuffer bytes(gm::buffer_create(static_cast<int>(text.size()) + 1, gm::buffer_grow, 1));
    gm::buffer_write(bytes.get(), gm::buffer_text, text);
    // The length saved is the write position, not the buffer's size: 200 bytes of text make a
    // buffer of 201 but a file of 200, as buffer_text adds no terminator.
    if (!gm::buffer_save_ext(bytes.get(), file, 0, gm::buffer_tell(bytes.get())))
        throw QIRNO_Exception("File " + file + " could not be written!");
    return *this;
}

QIRNO_Material& QIRNO_Material::from_file(const std::string& file, const std::optional<std::string>& sha1) {
    Path = file;
    check_file(file);
    // one read: the digest checked is the one of the bytes parsed, however
    // the file changes meanwhile
    gm::UniqueBuffer bytes;
    // Engine errors are turned into QIRNO_Exception, the only type from_file_async passes on to
    // its callback.
    try {
        bytes.reset(gm::buffer_load(file));
    } catch (const gm::Error& error) {
        // a file past the size a buffer may hold
        throw QIRNO_Exception("File " + file + " could not be read: " + error.what());
    }
    if (bytes.is_none())
        throw QIRNO_Exception("File " + file + " could not be read!");
    const auto content = gm::buffer_get_bytes(bytes.get());
    // Checked before parsing, so content with the wrong digest does not reach the parser. The
    // digests are compared as text, so upper and lower case must match too.
    if (sha1 &&
        gm::sha1_string_utf8(std::string(reinterpret_cast<const char*>(content.data()), content.size())) != *sha1)
        throw QIRNO_Exception("SHA1 does not match!");
    // the parser names the file in its own faults
    const nlohmann::json json = qirno_json_parse_file_bytes(content, file);
    try {
        // No textures are passed, so a texture key in the file can only be null. The handler adds
        // the file name to a message that names just the key.
        from_json(json);
    } catch (const QIRNO_Exception& error) {
        throw QIRNO_Exception("Invalid material file " + file + ": " + error.Message);
    }
    // Set last, so a failed load does not mark the material as loaded, and one that was loaded
    // before keeps its flag.
    IsLoaded = true;
    return *this;
}

QIRNO_Material& QIRNO_Material::from_file_async(const std::string& file, const std::optional<std::string>& sha1,
                                                QIRNO_LoadCallback callback) {
    // the callback is handed the material itself, which only a material
    // owned by a shared pointer can give: refused before anything is read
    const auto self = std::static_pointer_cast<QIRNO_Resource>(weak_from_this().lock());
    // Besides being handed over, this pointer keeps the material alive during the callback, even
    // if the callback drops the last other owner.
    if (self == nullptr)
        throw QIRNO_Exception("A resource loaded in the background must be made with make_shared!");
    if (!callback)
        return from_file(file, sha1);
    try {
        from_file(file, sha1);
    } catch (const QIRNO_Exception& error) {
        // The pointer refers to the exception being handled here, so the callback must copy what
        // it wants to keep after it returns.
        callback(&error, QIRNO_LoadResult());
        return *this;
    }
    // Outside the try block, so that an exception thrown by the callback itself is not taken for a
    // failed load and reported to it a second time.
    callback(nullptr, QIRNO_LoadResult(self));
    return *this;
}
