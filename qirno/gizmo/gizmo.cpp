/*
 * Loads and draws the handle models of an editing gizmo, keeps its selection of instances, and
 * reads or writes their transforms through callbacks. The first gizmo constructed fills the shared
 * gizmo state with models and materials that later ones reuse; each gizmo then gets its own size
 * and default callbacks. The vec3 methods go through those callbacks one axis at a time. The
 * selection lives in two lists matched by index, Selected and instanceData_, so the methods here
 * change both together. Drawing applies the gizmo's world matrix, then hands over to the model
 * that EditType picks.
 */
#include "qirno/gizmo/gizmo.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/gizmo/gizmo_assets.hpp"
#include "qirno/gizmo/gizmo_state.hpp"
#include "qirno/materials/base_material.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/vertex_format_record.hpp"
#include "qirno/shaders/base_shader.hpp"
#include "qirno/shaders/sprite_assets.hpp"

#include "engine/core/asset_manifest.hpp"
#include "engine/game/instance.hpp"
#include "engine/game/object.hpp"
#include "engine/gpu/texture.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using qirno::detail::gizmo_state;

// The selection material and the visible one take their texture from the same sprite and differ in
// program and frame: frame 1 for selecting, frame 0 for showing.
std::shared_ptr<QIRNO_BaseMaterial> gizmo_material(gm::Shader program, int frame) {
    auto shader = std::make_shared<QIRNO_BaseShader>(program, *qirno::detail::qirno_vformat_default());
    auto material = std::make_shared<QIRNO_BaseMaterial>(shader);
    material->BaseOpacity =
        gm::sprite_get_texture(qirno::detail::qirno_sprite_asset(qirno::detail::sprite_gizmo), frame);
    // the handles are seen from every side, and the selection colours must
    // reach the surface exactly as the palette holds them
    material->Culling = 0;
    material->Mipmapping = 0;
    material->Filtering = false;
    return material;
}

std::shared_ptr<QIRNO_Model> load_handle_model(const char* file, const std::shared_ptr<QIRNO_BaseMaterial>& material) {
    auto model = QIRNO_Model::from_path(gm::data_file(file));
    model->freeze();
    // Slot 0 is written next, so a model that came without materials needs one slot first.
    if (model->Materials.empty())
        model->Materials.resize(1);
    model->Materials[0] = material;
    return model;
}

// Builds the models and materials every gizmo shares, once. A failure leaves
// the models empty, so that the next gizmo tries again.
void build_shared_resources() {
    auto& state = gizmo_state();
    if (state.models[0] != nullptr)
        return;
    state.materialsSelect = {gizmo_material(qirno::detail::program_gizmo_select, 1)};
    auto modelMaterial = gizmo_material(qirno::detail::program_gizmo, 0);
    auto move = load_handle_model(qirno::detail::gizmo_model_move, modelMaterial);
    // the move model stands at its origin whatever its file says
    if (move->RootNode != nullptr)
        move->RootNode->Transform = QIRNO_DualQuaternion();
    auto scale = load_handle_model(qirno::detail::gizmo_model_scale, modelMaterial);
    auto rotate = load_handle_model(qirno::detail::gizmo_model_rotate, modelMaterial);
    state.modelMaterial = std::move(modelMaterial);
    // Assigned last, because models[0] is what the test at the top takes as "already built": a
    // throw in any load above leaves it null. EditType indexes this array, so the order must stay
    // move, rotate, scale, whatever the order of loading.
    state.models = {std::move(move), std::move(rotate), std::move(scale)};
}

// The engine instance a selected value names; the value is taken as a whole
// number. One that names no instance is refused by name rather than read.
gm::Object& instance_object(QIRNO_Gizmo::Instance instance) {
    // Converting a NaN, an infinity or a double beyond the integer's range is undefined in C++, so
    // such values are turned away before the cast. The bound 9.0e18 lies a little under 2^63,
    // about 9.22e18.
    if (std::isfinite(instance) && std::fabs(instance) < 9.0e18)
        if (gm::Object* object = gm::instance_find(static_cast<gm::InstanceId>(instance)))
            return *object;
    throw QIRNO_Exception("No instance " + std::to_string(instance) + " to read or write!");
}

} // namespace

QIRNO_Gizmo::QIRNO_Gizmo(std::optional<double> size) {
    inherit_(ClassRecord_);
    // A failed load throws out of the constructor here, so no gizmo exists without its shared
    // models having been built.
    build_shared_resources();
    Size = size.value_or(10.0);
    set_default_callbacks_();
}

// The models belong to the shared state, so a change made to one through this array shows in all
// gizmos.
const std::array<std::shared_ptr<QIRNO_Model>, 3>& QIRNO_Gizmo::Models() { return gizmo_state().models; }

const std::vector<std::shared_ptr<QIRNO_Material>>& QIRNO_Gizmo::MaterialsSelect() {
    return gizmo_state().materialsSelect;
}

// The defaults treat an instance as a flat sprite: it turns about z only and scales in x and y,
// and the remaining axes read as a neutral value and ignore writes. The lambdas capture nothing,
// so they do not depend on this gizmo's lifetime.
void QIRNO_Gizmo::set_default_callbacks_() {
    // The same range test as in instance_object, but a bad value answers false here instead of
    // throwing.
    InstanceExists = [](Instance instance) {
        return std::isfinite(instance) && std::fabs(instance) < 9.0e18 &&
               gm::instance_exists(static_cast<gm::InstanceId>(instance));
    };
    GetInstanceGlobalMatrix = [](Instance) { return QIRNO_Matrix(); };
    GetInstancePositionX = [](Instance instance) { return instance_object(instance).x; };
    SetInstancePositionX = [](Instance instance, double value) { instance_object(instance).x = value; };
    GetInstancePositionY = [](Instance instance) { return instance_object(instance).y; };
    SetInstancePositionY = [](Instance instance, double value) { instance_object(instance).y = value; };
    // Unlike x and y, z is looked up by name among the instance's variables, so its absence is
    // checked and reported before the read.
    GetInstancePositionZ = [](Instance instance) {
        const gm::InstanceId id = instance_object(instance).id();
        if (!gm::variable_instance_exists(id, "z"))
            throw QIRNO_Exception("Instance " + std::to_string(id) + " has no variable z!");
        return gm::variable_instance_get(id, "z").as_real();
    };
    SetInstancePositionZ = [](Instance instance, double value) {
        gm::variable_instance_set(instance_object(instance).id(), "z", value);
    };
    GetInstanceRotationX = [](Instance) { return 0.0; };
    SetInstanceRotationX = [](Instance, double) {};
    GetInstanceRotationY = [](Instance) { return 0.0; };
    SetInstanceRotationY = [](Instance, double) {};
    GetInstanceRotationZ = [](Instance instance) { return instance_object(instance).image_angle; };
    SetInstanceRotationZ = [](Instance instance, double value) { instance_object(instance).image_angle = value; };
    GetInstanceScaleX = [](Instance instance) { return instance_object(instance).image_xscale; };
    SetInstanceScaleX = [](Instance instance, double value) { instance_object(instance).image_xscale = value; };
    GetInstanceScaleY = [](Instance instance) { return instance_object(instance).image_yscale; };
    SetInstanceScaleY = [](Instance instance, double value) { instance_object(instance).image_yscale = value; };
    GetInstanceScaleZ = [](Instance) { return 1.0; };
    SetInstanceScaleZ = [](Instance, double) {};
}

QIRNO_Vec3 QIRNO_Gizmo::get_instance_position_vec3(Instance instance) const {
    const double x = GetInstancePositionX(instance);
    const double y = GetInstancePositionY(instance);
    const double z = GetInstancePositionZ(instance);
    return {x, y, z};
}

// The axes are written in turn; if a callback throws, those before it stay written.
QIRNO_Gizmo& QIRNO_Gizmo::set_instance_position_vec3(Instance instance, const QIRNO_Vec3& v) {
    SetInstancePositionX(instance, v.X);
    SetInstancePositionY(instance, v.Y);
    SetInstancePositionZ(instance, v.Z);
    return *this;
}

QIRNO_Vec3 QIRNO_Gizmo::get_instance_rotation_vec3(Instance instance) const {
    const double x = GetInstanceRotationX(instance);
    const double y = GetInstanceRotationY(instance);
    const double z = GetInstanceRotationZ(instance);
    return {x, y, z};
}

// With the default callbacks only Z takes effect: writing (10, 20, 30) to an unturned instance
// reads back as (0, 0, 30).
QIRNO_Gizmo& QIRNO_Gizmo::set_instance_rotation_vec3(Instance instance, const QIRNO_Vec3& v) {
    SetInstanceRotationX(instance, v.X);
    SetInstanceRotationY(instance, v.Y);
    SetInstanceRotationZ(instance, v.Z);
    return *this;
}

QIRNO_Vec3 QIRNO_Gizmo::get_instance_scale_vec3(Instance instance) const {
    const double x = GetInstanceScaleX(instance);
    const double y = GetInstanceScaleY(instance);
    const double z = GetInstanceScaleZ(instance);
    return {x, y, z};
}

// With the default callbacks Z is dropped: writing (2, 3, 4) reads back as (2, 3, 1).
QIRNO_Gizmo& QIRNO_Gizmo::set_instance_scale_vec3(Instance instance, const QIRNO_Vec3& v) {
    SetInstanceScaleX(instance, v.X);
    SetInstanceScaleY(instance, v.Y);
    SetInstanceScaleZ(instance, v.Z);
    return *this;
}

// Selecting twice changes nothing. A new instance gets a fresh record at the same index in
// instanceData_, which is what keeps the two lists matched.
QIRNO_Gizmo& QIRNO_Gizmo::select(Instance instance) {
    if (!is_selected(instance)) {
        Selected.push_back(instance);
        instanceData_.push_back(InstanceData{});
    }
    return *this;
}

// Compares the values as given, without the cast to a whole number that instance_object applies.
bool QIRNO_Gizmo::is_selected(Instance instance) const {
    return std::find(Selected.begin(), Selected.end(), instance) != Selected.end();
}

QIRNO_Gizmo& QIRNO_Gizmo::unselect(Instance instance) {
    const auto it = std::find(Selected.begin(), Selected.end(), instance);
    if (it != Selected.end())
        erase_entry_(static_cast<std::size_t>(it - Selected.begin()));
    return *this;
}

// Toggling twice restores the membership but not the order: from A, B, toggling A twice leaves B,
// A.
QIRNO_Gizmo& QIRNO_Gizmo::toggle_select(Instance instance) {
    return is_selected(instance) ? unselect(instance) : select(instance);
}

QIRNO_Gizmo& QIRNO_Gizmo::clear_selection() {
    Selected.clear();
    instanceData_.clear();
    return *this;
}

// Entries after i move down by one in both lists, so a loop that erases while walking must look at
// index i again.
void QIRNO_Gizmo::erase_entry_(std::size_t i) {
    Selected.erase(Selected.begin() + static_cast<std::ptrdiff_t>(i));
    // the records follow the selection; a caller that grew Selected by hand
    // has no record to lose
    if (i < instanceData_.size())
        instanceData_.erase(instanceData_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Scaling and rotating come before the translation, so that Size and Rotation act about the
// gizmo's own origin and leave Position unchanged.
QIRNO_Matrix QIRNO_Gizmo::world_matrix() const {
    return QIRNO_Matrix().Scale(QIRNO_Vec3(Size)).RotateEuler(Rotation).Translate(Position);
}

QIRNO_Model* QIRNO_Gizmo::model_of_edit_type_() const {
    if (EditType < 0 || EditType >= QIRNO_EEditType::Count)
        throw QIRNO_OutOfRangeException("Gizmo EditType " + std::to_string(EditType) + " names no handle model!");
    // The index needs the range check above, since operator[] makes none. The returned pointer is
    // borrowed from the shared state and may be null, which is why the callers test it.
    return Models()[static_cast<std::size_t>(EditType)].get();
}

QIRNO_Gizmo& QIRNO_Gizmo::submit(const std::vector<std::shared_ptr<QIRNO_Material>>* materials) {
    // Applied before the model draws, since its placement comes from here. The previous world
    // matrix is not put back, and a bad EditType throws only after this has been replaced.
    world_matrix().ApplyWorld();
    if (QIRNO_Model* model = model_of_edit_type_())
        model->submit(materials);
    return *this;
}

// Takes the same path as submit(), with the same effect on the world matrix, but ends in the
// model's render().
QIRNO_Gizmo& QIRNO_Gizmo::render(const std::vector<std::shared_ptr<QIRNO_Material>>* materials) {
    world_matrix().ApplyWorld();
    if (QIRNO_Model* model = model_of_edit_type_())
        model->render(materials);
    return *this;
}

void QIRNO_Gizmo::destroy() {
    if (destroyed_)
        return;
    // Set before the rest of the teardown, so a nested or repeated call returns at once. The
    // shared models and materials are left alone for other gizmos.
    destroyed_ = true;
    QIRNO_Class::destroy();
    clear_selection();
}
