/*
 * Tests the library's own class system, which keeps class names, parents, interfaces and destroy
 * actions as data beside the C++ types. Each constructor level adds its record, giving a list that
 * runs from the root class down to the object's own class, and instance checks follow that list.
 * Exceptions can be copied and carry this data along, while other identity classes cannot be
 * copied. Several checks are made at compile time.
 */
#include "qirno.hpp"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

struct NamedCase {
    const char* label;
    // Returns a pointer to the root class, so the checks see each object through its base and must
    // still find its real class.
    std::function<std::unique_ptr<QIRNO_Class>()> make;
    // Ordered from the root down, so the last entry is the object's own class name.
    std::vector<std::string> inheritance;
    std::string message;
};

TEST(ClassSystem, ExceptionsNameEveryLevelAndCarryTheirMessage) {
    const std::vector<NamedCase> cases = {
        {"class", [] { return std::make_unique<QIRNO_Class>(); }, {"QIRNO_Class"}, ""},
        {"exception", [] { return std::make_unique<QIRNO_Exception>(); }, {"QIRNO_Class", "QIRNO_Exception"}, ""},
        {"exception with message",
         [] { return std::make_unique<QIRNO_Exception>("Interface already implemented!"); },
         {"QIRNO_Class", "QIRNO_Exception"},
         "Interface already implemented!"},
        {"not implemented",
         [] { return std::make_unique<QIRNO_NotImplementedException>(); },
         {"QIRNO_Class", "QIRNO_Exception", "QIRNO_NotImplementedException"},
         "Method not implemented!"},
        {"out of range",
         [] { return std::make_unique<QIRNO_OutOfRangeException>(); },
         {"QIRNO_Class", "QIRNO_Exception", "QIRNO_OutOfRangeException"},
         "Index out of range!"},
        {"out of range with message",
         [] { return std::make_unique<QIRNO_OutOfRangeException>("i = 7"); },
         {"QIRNO_Class", "QIRNO_Exception", "QIRNO_OutOfRangeException"},
         "i = 7"},
    };
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = c.make();
        EXPECT_EQ(object->inheritance(), c.inheritance);
        EXPECT_EQ(qirno_class_get_name(*object), c.inheritance.back());
        EXPECT_TRUE(object->is_instance<QIRNO_Class>());
        EXPECT_TRUE(object->is_instance(*object));
        // The cast gives null for the plain class, which has no message to check.
        if (auto* e = dynamic_cast<QIRNO_Exception*>(object.get())) {
            EXPECT_EQ(e->Message, c.message);
            EXPECT_STREQ(e->what(), c.message.c_str());
        }
    }
}

TEST(ClassSystem, IsInstanceFollowsTheInheritanceListOnly) {
    QIRNO_OutOfRangeException outOfRange;
    QIRNO_Exception plain;
    EXPECT_TRUE(outOfRange.is_instance<QIRNO_Exception>());
    EXPECT_FALSE(outOfRange.is_instance<QIRNO_NotImplementedException>());
    EXPECT_FALSE(plain.is_instance<QIRNO_OutOfRangeException>());
    // Given an object instead of a type, the test asks about that object's class: an out-of-range
    // exception is also a plain exception, but not the other way round.
    EXPECT_TRUE(outOfRange.is_instance(plain));
    EXPECT_FALSE(plain.is_instance(outOfRange));
}

TEST(ClassSystem, ImplementTwiceThrowsAndKeepsTheFirst) {
    // Static, because the init function below captures nothing and can reach only variables of
    // static storage.
    static int inits = 0;
    static const QIRNO_Interface counter{"Counter", [](QIRNO_Class&) { ++inits; }};
    QIRNO_Class object;
    object.implement(counter);
    try {
        object.implement(counter);
        FAIL() << "second implement did not throw";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "Interface already implemented!");
    }
    // The refused second call must not run the init function again or add a second entry.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(object.interfaces().size(), 1u);
    EXPECT_TRUE(object.implements(counter));
}

TEST(ClassSystem, InterfaceIsRecordedBeforeItsInitRuns) {
    static bool seenDuringInit = false;
    static const QIRNO_Interface probe{"Probe", nullptr};
    // The init function asks the object about the very interface being added, so it sees true only
    // if the entry was made first.
    static const QIRNO_Interface self{"Self", [](QIRNO_Class& o) { seenDuringInit = o.implements(self); }};
    QIRNO_Class object;
    object.implement(self);
    EXPECT_TRUE(seenDuringInit);
    // An interface that was never added, to show that the check does not simply accept anything.
    EXPECT_FALSE(object.implements(probe));
}

TEST(ClassSystem, DestroyRunsActionsInOrderAndStopsAtTheFirstThrow) {
    QIRNO_Class object;
    std::vector<int> ran;
    object.add_destroy_action([&](QIRNO_Class&) { ran.push_back(1); });
    object.add_destroy_action([&](QIRNO_Class& self) {
        ran.push_back(2);
        self.add_destroy_action([&](QIRNO_Class&) { ran.push_back(99); }); // added during destroy: not run
    });
    object.add_destroy_action([&](QIRNO_Class&) {
        ran.push_back(3);
        throw QIRNO_Exception("stop");
    });
    object.add_destroy_action([&](QIRNO_Class&) { ran.push_back(4); });
    // The exception from the third action must reach the caller of destroy().
    EXPECT_THROW(object.destroy(), QIRNO_Exception);
    // The fourth action is absent, as the throw ends the run.
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(ClassSystem, DestroyWithoutActionsDoesNothing) {
    QIRNO_Class object;
    EXPECT_NO_THROW(object.destroy());
    EXPECT_EQ(object.destroy_action_count(), 0u);
}

} // namespace

namespace {

// Identity classes duplicate only through copy() or clone(); exceptions are
// thrown by value and so stay copyable.
static_assert(!std::is_copy_constructible_v<QIRNO_Class>);
// Assignment would duplicate the object just as copying would, so it is ruled out as well.
static_assert(!std::is_copy_assignable_v<QIRNO_Class>);
static_assert(!std::is_copy_constructible_v<QIRNO_IEventListener>);
static_assert(std::is_copy_constructible_v<QIRNO_OutOfRangeException>);
static_assert(std::is_copy_assignable_v<QIRNO_OutOfRangeException>);

TEST(ClassSystem, AThrownCopyReadsAsTheOriginal) {
    static const QIRNO_Interface tag{"Tag", nullptr};
    QIRNO_OutOfRangeException original("i = 7");
    original.implement(tag);
    int ran = 0;
    original.add_destroy_action([&](QIRNO_Class&) { ++ran; });
    try {
        // Throwing copies the object, so the handler below examines the copy and not the original.
        throw original;
    } catch (const QIRNO_Exception& caught) {
        EXPECT_EQ(caught.inheritance(), original.inheritance());
        EXPECT_EQ(caught.class_name(), "QIRNO_OutOfRangeException");
        EXPECT_EQ(caught.Message, "i = 7");
        EXPECT_TRUE(caught.implements(tag));
        // The copy takes the destroy actions with it, as well as the interfaces.
        EXPECT_EQ(caught.destroy_action_count(), 1u);
    }

    QIRNO_Exception assigned("before");
    assigned = original;
    // The variable's C++ type is still QIRNO_Exception; the name comes from the class data that
    // assignment copied.
    EXPECT_EQ(assigned.class_name(), "QIRNO_OutOfRangeException");
    EXPECT_EQ(assigned.Message, "i = 7");
    assigned.destroy();
    // The copied action refers to the same counter. A count of 1 shows that this destroy() ran it
    // once and that throwing and copying did not run it.
    EXPECT_EQ(ran, 1);
}

// A class whose record names a parent other than its C++ base.
class MisnamedParent : public QIRNO_Exception {
public:
    static constexpr const char* ClassName_ = "MisnamedParent";
    // Names the root class as parent, skipping QIRNO_Exception, the real C++ base.
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};
    // The base constructors have already recorded QIRNO_Exception by now, so the mismatch is found
    // here and the constructor throws.
    MisnamedParent() { inherit_(ClassRecord_); }
};

TEST(ClassSystem, ARecordNamingTheWrongParentIsRefused) {
    try {
        MisnamedParent object;
        FAIL() << "construction did not throw";
    } catch (const QIRNO_Exception& e) {
        EXPECT_EQ(e.Message, "Class MisnamedParent does not name QIRNO_Exception as its parent!");
    }
}

TEST(ClassSystem, InstancesOfOneClassShareItsRecord) {
    const QIRNO_NotImplementedException a;
    const QIRNO_NotImplementedException b;
    // Compares addresses, not contents: there is one record for the class, and the parent link
    // below points to the parent's single record in the same way.
    EXPECT_EQ(&a.class_record(), &b.class_record());
    EXPECT_EQ(&a.class_record(), &QIRNO_NotImplementedException::ClassRecord_);
    EXPECT_EQ(a.class_record().Parent, &QIRNO_Exception::ClassRecord_);
}

} // namespace
