/*
 * Checks how a gm::Value is recognised as holding a library object, how the class name is read
 * back from it, and which name a function gets when it asks for its own. The tables hold the same
 * objects under different static types, since the answer has to follow the object and not the type
 * it was stored as. The helper functions and classes at the top are there to be called or held by
 * the tests and keep no state between them.
 */
#include "qirno/core/class.hpp"
#include "qirno/core/exception.hpp"

#include "engine/core/value.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string free_function_name() { return qirno_get_calling_function_name(); }

// Called with 1, T becomes int, yet the expected result is plain template_function_name with no
// template arguments.
template <class T>
std::string template_function_name(T) {
    return qirno_get_calling_function_name();
}

namespace inner {
struct Named {
    // The call sits in the initializer list, so it is made from the constructor itself. The
    // expected text is "Named", without the namespaces around it.
    Named() : constructorName(qirno_get_calling_function_name()) {}
    std::string method() const { return qirno_get_calling_function_name(); }
    std::string constructorName;
};
} // namespace inner

// A library class whose QIRNO_Class part does not start the object.
struct Payload {
    double Data[3] = {1, 2, 3};
};
class Mixed : public Payload, public QIRNO_Exception {
public:
    static constexpr const char* ClassName_ = "Mixed";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Exception::ClassRecord_};
    // The base constructors have already run here, so this registration comes last and the object
    // reports "Mixed" rather than a base's name.
    Mixed() { inherit_(ClassRecord_); }
};

TEST(ClassValue, IsClassOnlyForLibraryObjects) {
    struct Case {
        const char* label;
        gm::Value value;
        bool expected;
    };
    // A script struct can carry a member with a class name in it. That must not make it a library
    // object, so this value is expected to give false.
    gm::Value withClassName = gm::Value::make_struct();
    withClassName.set("__ClassName", "QIRNO_Class");
    const std::vector<Case> cases = {
        {"number", 1, false},
        {"string", "QIRNO_Class", false},
        {"array", gm::Value::array({1}), false},
        {"struct, even with a class name member", withClassName, false},
        {"undefined", gm::undefined, false},
        {"library object", gm::Value::object<QIRNO_Class>(std::make_shared<QIRNO_Class>()), true},
        {"exception", gm::Value::object<QIRNO_Class>(std::make_shared<QIRNO_OutOfRangeException>()), true},
        {"exception as its own class", gm::Value::object(std::make_shared<QIRNO_OutOfRangeException>()), true},
        {"as an intermediate class", gm::Value::object<QIRNO_Exception>(std::make_shared<Mixed>()), true},
        {"library part not first", gm::Value::object(std::make_shared<Mixed>()), true},
        {"object of another kind", gm::Value::object(std::make_shared<Payload>()), false},
        {"null library object", gm::Value::object(std::shared_ptr<QIRNO_Exception>()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qirno_is_class(c.value), c.expected);
    }
}

TEST(ClassValue, ClassNameOfAHeldObject) {
    const gm::Value exception = gm::Value::object<QIRNO_Class>(std::make_shared<QIRNO_NotImplementedException>());
    EXPECT_EQ(qirno_class_get_name(exception), "QIRNO_NotImplementedException");
    EXPECT_EQ(qirno_class_get_name(gm::Value::object(std::make_shared<Mixed>())), "Mixed");
    EXPECT_EQ(qirno_class_get_name(gm::Value::object(std::make_shared<QIRNO_NotImplementedException>())),
              "QIRNO_NotImplementedException");
    EXPECT_EQ(qirno_class_get_name<QIRNO_Exception>(), "QIRNO_Exception");
    // A number has no class name to give, and asking for one throws instead of returning an empty
    // string.
    EXPECT_THROW(qirno_class_get_name(gm::Value(3)), QIRNO_Exception);
}

TEST(ClassValue, CallingFunctionNameIsTheBareName) {
    EXPECT_EQ(free_function_name(), "free_function_name");
    EXPECT_EQ(template_function_name(1), "template_function_name");
    const inner::Named named;
    EXPECT_EQ(named.constructorName, "Named");
    EXPECT_EQ(named.method(), "method");
}

} // namespace
