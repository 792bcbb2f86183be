// The global uniform list as data: order, replacement in place, removal and
// clearing. The upload is tested on the GPU (gpu/shader_upload_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qirno.hpp"
#include "qirno/shaders/global_uniforms.hpp"

namespace {

using qirno::detail::qirno_shader_get_globals;

// The list outlives a single test, so it is cleared on both sides of each one: before, so that
// sizes and positions count from an empty list, and after, so that nothing set here reaches other
// tests. The two helpers split the list into parallel vectors, where index i of both describes the
// same entry.
class GlobalUniforms : public ::testing::Test {
protected:
    void SetUp() override { qirno_shader_clear_globals(); }
    void TearDown() override { qirno_shader_clear_globals(); }

    // Copies the strings, so the result stays valid when a later call changes the list.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& g : qirno_shader_get_globals()) out.push_back(g.Name);
        return out;
    }
    // The types are gathered as ints so that they compare directly with the enumerators written in
    // the step table.
    static std::vector<int> types() {
        std::vector<int> out;
        for (const auto& g : qirno_shader_get_globals()) out.push_back(g.Type);
        return out;
    }
};

using Type = QIRNO_EGlobalUniformType;

// The steps build on each other: each starts from the list its predecessor left, so moving, adding
// or dropping one changes what the later rows must expect.
TEST_F(GlobalUniforms, ListKeepsInsertionOrderThroughChanges) {
    struct Step {
        const char* label;
        // A plain function pointer, so a step's lambda cannot capture anything.
        void (*run)();
        std::vector<std::string> names;
        std::vector<int> types;
    };
    const std::vector<Step> steps = {
        {"empty list, unset does nothing", [] { qirno_shader_unset_global("a"); }, {}, {}},
        {"first set appends", [] { qirno_shader_set_global_f("a", 1.0); }, {"a"}, {Type::Float}},
        {"second name goes after",
         [] { qirno_shader_set_global_f3("b", 1, 2, 3); },
         {"a", "b"},
         {Type::Float, Type::Float3}},
        {"third name",
         [] { qirno_shader_set_global_matrix("c"); },
         {"a", "b", "c"},
         {Type::Float, Type::Float3, Type::Matrix}},
        {"replacing keeps the place and takes the new type",
         [] { qirno_shader_set_global_f2("a", 4, 5); },
         {"a", "b", "c"},
         {Type::Float2, Type::Float3, Type::Matrix}},
        {"unsetting the middle closes the gap",
         [] { qirno_shader_unset_global("b"); },
         {"a", "c"},
         {Type::Float2, Type::Matrix}},
        {"an absent name changes nothing",
         [] { qirno_shader_unset_global("zzz"); },
         {"a", "c"},
         {Type::Float2, Type::Matrix}},
        {"a removed name comes back at the end",
         [] { qirno_shader_set_global_i("b", 7.0); },
         {"a", "c", "b"},
         {Type::Float2, Type::Matrix, Type::Int}},
        {"letter case makes another name",
         [] { qirno_shader_set_global_i("B", 8.0); },
         {"a", "c", "b", "B"},
         {Type::Float2, Type::Matrix, Type::Int, Type::Int}},
        {"a sampler takes over a float entry in place",
         [] { qirno_shader_set_global_sampler("c", gm::Texture()); },
         {"a", "c", "b", "B"},
         {Type::Float2, Type::Sampler, Type::Int, Type::Int}},
        {"clear empties the list", [] { qirno_shader_clear_globals(); }, {}, {}},
        {"and it fills again from the start",
         [] { qirno_shader_set_global_f("c", std::nullopt); },
         {"c"},
         {Type::Float}},
    };
    // Taken before the first step and compared after each one: the getter must keep returning the
    // same container, even across a clear, so a reference held by a caller goes on showing the
    // current list.
    const auto* list = &qirno_shader_get_globals();
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        step.run();
        EXPECT_EQ(names(), step.names);
        EXPECT_EQ(types(), step.types);
        EXPECT_EQ(&qirno_shader_get_globals(), list);
    }
}

TEST_F(GlobalUniforms, ValuesAreSharedOrFreshAsTheirKindSays) {
    // Reading an absent name yields the empty alternative of the variant and does not throw.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(qirno_shader_get_global("none")));

    auto caller = std::make_shared<std::vector<double>>(std::vector<double>{1, 2, 3});
    qirno_shader_set_global_f_array("arr", caller);
    // Compares the two shared pointers, not the numbers, so a copy holding 1, 2, 3 as well would
    // fail.
    EXPECT_EQ(std::get<QIRNO_RealArray>(qirno_shader_get_global("arr")), caller) << "the caller's own array";

    qirno_shader_set_global_f2("pair", 1, 2);
    // Holds a share of the array built by the first call. The second call has to store a new
    // array: if it wrote into this one, the check for {1, 2} below would read {3, 4}.
    const auto before = std::get<QIRNO_RealArray>(qirno_shader_get_global("pair"));
    qirno_shader_set_global_f2("pair", 3, 4);
    EXPECT_EQ(*before, (std::vector<double>{1, 2})) << "an array taken earlier keeps its old components";
    EXPECT_EQ(*std::get<QIRNO_RealArray>(qirno_shader_get_global("pair")), (std::vector<double>{3, 4}));

    qirno_shader_set_global_matrix("m");
    EXPECT_TRUE(std::get<bool>(qirno_shader_get_global("m")));

    qirno_shader_set_global_f("undef", std::nullopt);
    // The four are "arr", "pair", "m" and "undef". The count also shows that looking up "none"
    // added no entry and that setting "pair" twice made only one.
    EXPECT_EQ(qirno_shader_get_globals().size(), 4u) << "an undefined value stays in the list";
}

TEST_F(GlobalUniforms, SamplerSettingsChangeTheStoredRecordInPlace) {
    qirno_shader_set_global_sampler("s", gm::Texture(3));
    // Fetched before the settings are changed, so the checks below pass only if the setters write
    // into this very record and do not swap in another.
    const auto record = std::get<std::shared_ptr<QIRNO_SamplerSettings>>(qirno_shader_get_global("s"));
    qirno_shader_set_global_sampler_filter("s", true);
    qirno_shader_set_global_sampler_repeat("s", false);
    qirno_shader_set_global_sampler_mip_bias("s", 0.5);
    EXPECT_EQ(record->texture, gm::Texture(3));
    EXPECT_EQ(record->filter, true);
    EXPECT_EQ(record->repeat, false);
    EXPECT_EQ(record->mipBias, 0.5);
    qirno_shader_set_global_sampler_mip_bias("s", std::nullopt);
    EXPECT_FALSE(record->mipBias.has_value()) << "an empty value switches the setting off";

    qirno_shader_set_global_sampler("s", gm::Texture(4));
    const auto fresh = std::get<std::shared_ptr<QIRNO_SamplerSettings>>(qirno_shader_get_global("s"));
    // The old record is still held here, so the new one cannot sit at its address and the pointers
    // differ only if a new record was made.
    EXPECT_NE(fresh, record);
    EXPECT_FALSE(fresh->filter.has_value()) << "setting the sampler again drops its settings";
}

TEST_F(GlobalUniforms, SamplerSettingOnANameWithoutASamplerThrowsAndChangesNothing) {
    qirno_shader_set_global_f("f", 1.0);
    EXPECT_THROW(qirno_shader_set_global_sampler_filter("f", true), QIRNO_Exception);
    EXPECT_THROW(qirno_shader_set_global_sampler_repeat("absent", true), QIRNO_Exception);
    // One entry means that the refused call did not create "absent"; the value check after it
    // shows that "f" kept its number.
    EXPECT_EQ(qirno_shader_get_globals().size(), 1u);
    EXPECT_EQ(std::get<double>(qirno_shader_get_global("f")), 1.0);
}

// An integer global is converted to an integer when it reaches a program; a
// value with no 64-bit integer is refused when it is set, and what the name
// held stays.
TEST_F(GlobalUniforms, IntegerSettersRefuseValuesWithoutAnInteger) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* label;
        // Unlike the step table above, some of these lambdas capture nan or inf, which a plain
        // function pointer could not hold.
        std::function<void()> set;
        const char* shown; // the value as the message names it
    };
    // 2^63 is one past the largest signed 64-bit integer, so it is the smallest positive double to
    // be refused. The multi-component rows put the bad value second, third and last, after valid
    // ones, so checking only the first component would not pass. The shown texts carry 17
    // significant digits, which is why 1e300 ends in a 1.
    const Case cases[] = {
        {"i NaN", [&] { qirno_shader_set_global_i("n", nan); }, "nan"},
        {"i 1e300", [] { qirno_shader_set_global_i("n", 1e300); }, "1.0000000000000001e+300"},
        {"i minus infinity", [&] { qirno_shader_set_global_i("n", -inf); }, "-inf"},
        {"i 2^63", [] { qirno_shader_set_global_i("n", 9223372036854775808.0); }, "9.2233720368547758e+18"},
        {"i2 second NaN", [&] { qirno_shader_set_global_i2("n", 1, nan); }, "nan"},
        {"i3 third 1e300", [] { qirno_shader_set_global_i3("n", 1, 2, -1e300); }, "-1.0000000000000001e+300"},
        {"i4 last infinity", [&] { qirno_shader_set_global_i4("n", 1, 2, 3, inf); }, "inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        qirno_shader_clear_globals();
        // Each case starts from a lone "n" holding 7, the state that the checks after the refused
        // call expect to find again.
        qirno_shader_set_global_i("n", 7);
        try {
            c.set();
            ADD_FAILURE() << "accepted";
        } catch (const QIRNO_Exception& e) {
            const std::string message = e.what();
            // The words around the number make the match exact: "value " in front keeps "inf" from
            // matching inside "-inf", and the space behind it rejects a longer number that merely
            // starts the same way.
            EXPECT_NE(message.find(std::string("value ") + c.shown + " "), std::string::npos) << message;
            EXPECT_NE(message.find("\"n\""), std::string::npos) << message;
        }
        // Fatal on a mismatch, because the next line indexes the first entry.
        ASSERT_EQ(qirno_shader_get_globals().size(), 1u);
        EXPECT_EQ(qirno_shader_get_globals()[0].Type, Type::Int);
        // Integer globals are held as doubles in the list, hence the double alternative here.
        EXPECT_EQ(std::get<double>(qirno_shader_get_global("n")), 7.0);
    }
    // the ends of the range and fractions are integers enough
    qirno_shader_set_global_i("low", -9223372036854775808.0);
    // A fraction is accepted when set. The range is not symmetric: -2^63 above fits a signed
    // 64-bit integer, while +2^63 was refused in the table.
    qirno_shader_set_global_i("frac", -2.5);
    qirno_shader_set_global_i4("four", 0, -0.0, 1e18, -1e18);
    // "n" is left over from the last refused case, and "low", "frac" and "four" join it.
    EXPECT_EQ(qirno_shader_get_globals().size(), 4u);
}

} // namespace
