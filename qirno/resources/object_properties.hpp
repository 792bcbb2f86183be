#pragma once

// Which instance variables of an object are saved with its instances, and
// what kind of value each holds. Declarations are inherited along the
// object parent chain: a name declared nearer to the instance's object
// replaces the same name declared on an ancestor.

#include "qirno/core/class.hpp"

#include "engine/game/object.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The kind of value a property holds. A descriptor may carry any number
// (nothing checks it when declared); only the save format rejects one
// outside Bool to Vec4.
enum class QIRNO_EPropertyType : std::int64_t {
    Bool = 0,
    Color = 1,  // a QIRNO_Color
    GMFont = 2, // the asset types 2 to 11 hold an asset index
    GMObject = 3,
    GMPath = 4,
    GMRoom = 5,
    GMScript = 6,
    GMShader = 7,
    GMSound = 8,
    GMSprite = 9,
    GMTileSet = 10,
    GMTimeline = 11,
    Matrix = 12,     // a 16-element array of reals
    Path = 13,       // a file path, saved like String
    Quaternion = 14, // a QIRNO_Quaternion
    Real = 15,
    RealArray = 16, // an array of reals of any length
    String = 17,
    Vec2 = 18,
    Vec3 = 19,
    Vec4 = 20,
};

// One saved property: the instance variable's name and its value type.
// Shared by reference: the registry holds the very descriptor an adder
// returns, so a change to it shows in later queries.
class QIRNO_Property : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Property";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // Stores both unchecked.
    QIRNO_Property(std::string name, QIRNO_EPropertyType type);

    std::string Name;
    QIRNO_EPropertyType Type;
    // Free for the game's use; nothing here reads it.
    bool Private = false;
};

using QIRNO_PropertyRef = std::shared_ptr<QIRNO_Property>;
// Property descriptors by name.
using QIRNO_PropertyMap = std::map<std::string, QIRNO_PropertyRef>;
using QIRNO_PropertyArray = std::vector<QIRNO_PropertyRef>;

// Stores the descriptor under its current Name for `object`, replacing one
// of that name. Nothing is checked: any object value is a key.
void qirno_object_add_property(gm::ObjectIndex object, QIRNO_PropertyRef property);

// Each declares a property of its type on `object` and returns the stored
// descriptor.
QIRNO_PropertyRef qirno_object_add_bool(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_color(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmfont(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmobject(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmpath(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmroom(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmscript(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmshader(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmsound(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmsprite(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmtileset(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_gmtimeline(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_matrix(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_path(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_quaternion(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_real(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_real_array(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_string(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_vec2(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_vec3(gm::ObjectIndex object, const std::string& name);
QIRNO_PropertyRef qirno_object_add_vec4(gm::ObjectIndex object, const std::string& name);

// Adds to the caller's `map` every property that applies to `object` (its
// own declarations, then each ancestor's), leaving names the map already
// holds as they are; returns how many it added. The map is not emptied. A
// value that names no existing object adds nothing.
double qirno_object_get_property_map(gm::ObjectIndex object, QIRNO_PropertyMap& map);

// Appends to the caller's `array` each property that applies to `object`
// once, nearer declarations winning, in name order; returns their number
// (not the array's length). The array is not emptied.
double qirno_object_get_property_array(gm::ObjectIndex object, QIRNO_PropertyArray& array);
