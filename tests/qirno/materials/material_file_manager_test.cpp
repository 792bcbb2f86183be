#include "materials_fixture.hpp"

#include "qirno/materials/builtin_materials.hpp"
#include "qirno/resources/resource_manager.hpp"
#include "qirno/resources/sprite.hpp"

#include "support/temp_dir.hpp"

#include "engine/core/image_codec.hpp"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using namespace qirno::detail;
using nlohmann::json;
using qirno_test::MaterialsTest;

void write_png(const std::string& path, std::uint8_t red) {
    const std::uint8_t pixels[] = {red, 0, 0, 255, red, 0, 0, 255};
    ASSERT_TRUE(gm::detail::image_write_png(path, 2, 1, pixels));
}

void write_json(const std::string& path, const json& document) { std::ofstream(path) << document.dump(); }

// Every member a material file carries, and the six textures beside them.
void expect_same_material(const QIRNO_DefaultMaterial& a, const QIRNO_DefaultMaterial& b) {
    json ja, jb;
    a.to_json(ja);
    b.to_json(jb);
    EXPECT_EQ(ja, jb);
    EXPECT_EQ(a.class_name(), b.class_name());
    EXPECT_EQ(a.BaseOpacity, b.BaseOpacity);
    EXPECT_EQ(a.NormalSmoothness, b.NormalSmoothness);
    EXPECT_EQ(a.NormalRoughness, b.NormalRoughness);
    EXPECT_EQ(a.SpecularColor, b.SpecularColor);
    EXPECT_EQ(a.MetallicAO, b.MetallicAO);
    EXPECT_EQ(a.Subsurface, b.Subsurface);
    EXPECT_EQ(a.Emissive, b.Emissive);
}

TEST_F(MaterialsTest, AMaterialFileWithItsTexturesRoundTripsThroughTheManager) {
    const qirno_test::TempDir dir;
    write_png(dir.file("base.png"), 200);
    write_png(dir.file("normal.png"), 100);
    const json textures = {{"BaseOpacity", "./base.png"}, {"NormalRoughness", {{"Path", "./normal.png"}}}};
    write_json(dir.file("rock.qimat"), {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"},
                                        {"__Textures", textures},
                                        {"Culling", 0},
                                        {"AlphaBlend", true},
                                        {"TextureScale", {{"X", 8}, {"Y", 8}}},
                                        {"Shaders", {{"Shadows", "QIRNO_SHADER_DEPTH"}}}});
    const auto manager = std::make_shared<QIRNO_ResourceManager>();
    const auto loaded = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(manager->load(dir.file("rock.qimat")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, qirno_default_material()) << "a clone of the registered material";
    EXPECT_EQ(loaded->Culling, 0);
    EXPECT_TRUE(loaded->AlphaBlend);
    EXPECT_EQ(loaded->get_shader(0), qirno_shader_default_depth());
    EXPECT_EQ(loaded->get_shader(3), qirno_shader_default());
    const auto base = std::dynamic_pointer_cast<QIRNO_Sprite>(manager->get(dir.file("base.png")));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(loaded->BaseOpacity, base->get_texture());
    EXPECT_FALSE(loaded->BaseOpacity.is_none());
    ASSERT_TRUE(loaded->NormalRoughness);
    EXPECT_FALSE(loaded->NormalRoughness->is_none());
    // the file names roughness; smoothness stays the registered material's
    EXPECT_EQ(loaded->NormalSmoothness, qirno_default_material()->NormalSmoothness);

    // written back with the manager's own keys, and read again
    json written;
    loaded->to_json(written);
    written["__MaterialName"] = "QIRNO_MATERIAL_DEFAULT";
    written["__Textures"] = textures;
    write_json(dir.file("again.qimat"), written);
    const auto again = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(manager->load(dir.file("again.qimat")));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, loaded);
    expect_same_material(*loaded, *again);

    // and to_file then from_file over a clone of the registered material
    loaded->to_file(dir.file("plain.qimat"));
    const auto plain = std::dynamic_pointer_cast<QIRNO_DefaultMaterial>(qirno_default_material()->clone());
    plain->from_file(dir.file("plain.qimat"));
    json a, b;
    loaded->to_json(a);
    plain->to_json(b);
    EXPECT_EQ(a, b);
    manager->destroy();
}

TEST_F(MaterialsTest, AWrongKeyInAManagedFileNamesTheFileAndTheKey) {
    const qirno_test::TempDir dir;
    const std::string file = dir.file("bad.qimat");
    write_json(file, {{"__MaterialName", "QIRNO_MATERIAL_DEFAULT"}, {"ZFunc", "less"}});
    const auto manager = std::make_shared<QIRNO_ResourceManager>();
    try {
        manager->load(file);
        ADD_FAILURE() << "no exception";
    } catch (const QIRNO_Exception& error) {
        EXPECT_EQ(error.Message, "Invalid material file " + file +
                                     ": Invalid \"ZFunc\" in material JSON: expected a whole number from 1 to 8!");
    }
    // the registered material is untouched
    EXPECT_EQ(qirno_default_material()->ZFunc, 4);
    manager->destroy();
}

} // namespace
