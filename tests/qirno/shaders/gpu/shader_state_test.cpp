// Making shaders current and resetting them: the slot, the hooks, the three
// failures, and the registry.
#include "shader_gpu_fixture.hpp"

#include <string>
#include <vector>

namespace qirno_test {
namespace {

// Records its hooks into a shared log.
class HookShader : public QIRNO_Shader {
public:
    // Holds the log by reference, so the log must outlive the shader. In the test it is a fixture
    // member and the shaders are locals.
    HookShader(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    // Logs the program current at the moment of the call, which shows whether the hook runs before
    // or after the switch.
    void on_set() override { log_.push_back(name_ + ".on_set:" + std::to_string(gm::shader_current().id)); }
    void on_reset() override { log_.push_back(name_ + ".on_reset:" + std::to_string(gm::shader_current().id)); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class ShaderState : public ShaderGpuTest {
protected:
    // The formats differ only in the sixth flag, which adds 64 to the hash: 39 + 64 = 103. Each
    // therefore selects its own variant.
    QIRNO_VertexFormat staticFormat{true, true, true, false, true};         // hash 39
    QIRNO_VertexFormat animatedFormat{true, true, true, false, true, true}; // hash 103
    std::vector<std::string> log;
};

TEST_F(ShaderState, SlotMovesAsTheStateTableSays) {
    HookShader s("S", log), t("T", log);
    s.add_variant(gm::Shader(27), staticFormat).add_variant(gm::Shader(1), animatedFormat);
    t.add_variant(gm::Shader(9), staticFormat);

    s.set(staticFormat);
    EXPECT_TRUE(s.is_current());
    EXPECT_EQ(gm::shader_current(), gm::Shader(27));

    // Switching variants runs a full reset and set: the log at the end has S.on_reset:-1 and then
    // S.on_set:1 for this one call.
    s.set(animatedFormat);
    EXPECT_EQ(gm::shader_current(), gm::Shader(1)) << "the same shader may switch variants";

    // Caught by hand because the message is checked too. The refused call must leave both the slot
    // and the program with s.
    try {
        t.set(staticFormat);
        FAIL() << "another shader was current";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "Another shader is already active!");
    }
    EXPECT_TRUE(s.is_current());
    EXPECT_EQ(gm::shader_current(), gm::Shader(1));

    try {
        t.reset();
        FAIL() << "t was not current";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "Cannot reset a shader which is not active!");
    }

    // The library's slot and the runtime's current program are separate states, and a reset must
    // empty both.
    s.reset();
    EXPECT_EQ(qirno::detail::qirno_shader_current(), nullptr);
    EXPECT_TRUE(gm::shader_current().is_none());
    EXPECT_THROW(s.reset(), QIRNO_Exception) << "a second reset";

    t.set(staticFormat);
    EXPECT_TRUE(t.is_current());
    t.reset();

    // hooks in order, each seeing the program current at its moment
    EXPECT_EQ(log, (std::vector<std::string>{"S.on_set:27", "S.on_reset:-1", "S.on_set:1", "S.on_reset:-1",
                                             "T.on_set:9", "T.on_reset:-1"}));
}

// Tries the missing format twice, first with nothing current and then with the shader already
// current. Neither attempt may change the slot.
TEST_F(ShaderState, MissingVariantThrowsAndLeavesTheCurrentProgram) {
    QIRNO_Shader s(gm::Shader(27), staticFormat);
    try {
        s.set(animatedFormat);
        FAIL();
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "Shader variant for vertex format 103 was not found!");
    }
    EXPECT_FALSE(s.is_current());

    s.set(staticFormat);
    // These results need the variant to be looked up before the old program is let go.
    EXPECT_THROW(s.set(animatedFormat), QIRNO_Exception);
    EXPECT_TRUE(s.is_current()) << "still current, with its previous program";
    EXPECT_EQ(gm::shader_current(), gm::Shader(27));
    s.reset();
}

TEST_F(ShaderState, VariantsMatchTheHashExactly) {
    // With no variants nothing can have failed to compile, so is_compiled() is true, and lookups
    // answer -1.
    QIRNO_Shader s;
    EXPECT_TRUE(s.is_compiled()) << "no variants";
    EXPECT_EQ(s.get_uniform("anything"), -1);
    EXPECT_EQ(s.get_sampler_index(), -1);
    EXPECT_FALSE(s.get_name().has_value());

    const QIRNO_VertexFormat sameFlags{true, true, true, false, true};
    s.add_variant(gm::Shader(27), staticFormat);
    EXPECT_EQ(s.get_variant(sameFlags), gm::Shader(27)) << "equal flags find the variant";
    // Adding under an equal hash replaces the variant instead of keeping two.
    s.add_variant(gm::Shader(9), sameFlags);
    EXPECT_EQ(s.get_variant(staticFormat), gm::Shader(9)) << "and replace it";
    const QIRNO_VertexFormat superset{true, true, true, true, true, true, true};
    EXPECT_FALSE(s.has_variant(superset)) << "a superset of the attributes is another format";
    EXPECT_TRUE(s.is_compiled());

    const QIRNO_Shader half(gm::Shader(27));
    EXPECT_FALSE(half.has_variant(staticFormat)) << "a program without a format makes no variant";

    // One bad variant is enough: the other one, program 9, still exists.
    s.add_variant(gm::Shader(999), animatedFormat);
    EXPECT_FALSE(s.is_compiled()) << "a program that does not exist is not compiled";
}

// The slot must not keep pointing at a destroyed shader, because the fixture's TearDown calls
// reset() through it.
TEST_F(ShaderState, ShaderThatGoesWhileCurrentEmptiesTheSlot) {
    {
        QIRNO_Shader s(gm::Shader(27), staticFormat);
        s.set(staticFormat);
    }
    EXPECT_EQ(qirno::detail::qirno_shader_current(), nullptr);
}

TEST_F(ShaderState, RegistryNamesShadersExactly) {
    EXPECT_EQ(qirno_shader_get("TEST_UNREGISTERED"), nullptr);
    EXPECT_FALSE(qirno_shader_exists("TEST_UNREGISTERED"));

    auto s = std::make_shared<QIRNO_Shader>();
    auto t = std::make_shared<QIRNO_Shader>();
    qirno_shader_register("TEST_A", s);
    // One shader may have several registered names, and get_name() gives the latest one.
    qirno_shader_register("TEST_B", s);
    EXPECT_EQ(qirno_shader_get("TEST_A"), s);
    EXPECT_EQ(qirno_shader_get("TEST_B"), s);
    EXPECT_EQ(s->get_name(), "TEST_B");

    // Replacing the entry leaves the old shader's own name alone, and s is still found as TEST_B.
    qirno_shader_register("TEST_A", t);
    EXPECT_EQ(qirno_shader_get("TEST_A"), t);
    EXPECT_EQ(s->get_name(), "TEST_B");
    EXPECT_EQ(t->get_name(), "TEST_A");
    EXPECT_FALSE(qirno_shader_exists("test_a")) << "letter case matters";
}

} // namespace
} // namespace qirno_test
