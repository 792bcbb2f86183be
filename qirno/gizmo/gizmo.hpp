#pragma once

// The editor's transform gizmo: it keeps a selection of instances, stands at
// their mean position, is drawn as a move, rotate or scale handle, and while
// a handle is dragged with the mouse moves, rotates or scales every selected
// instance about its centre. It reaches the instances only through its
// callback members, so a game can point it at any kind of object. A renderer
// in edit mode drives it: it grabs handles, picks instances and calls
// update() every frame (qirno/renderers/base_renderer.hpp).

#include "qirno/core/class.hpp"
#include "qirno/math/matrix.hpp"
#include "qirno/math/vec2.hpp"
#include "qirno/math/vec3.hpp"

#include "engine/platform/keys.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIRNO_BaseMaterial;
class QIRNO_BaseCamera;
class QIRNO_IScreenRect;
class QIRNO_Material;
class QIRNO_Model;

// The edit types; the count is where the edit-type key wraps to Position.
struct QIRNO_EEditType {
    static constexpr std::int64_t Position = 0;
    static constexpr std::int64_t Rotation = 1;
    static constexpr std::int64_t Scale = 2;
    static constexpr std::int64_t Count = 3;
};

// The edit spaces; the count is where the edit-space key wraps to Global.
struct QIRNO_EEditSpace {
    static constexpr std::int64_t Global = 0; // world X, Y, Z
    static constexpr std::int64_t Local = 1;  // the axes of the last selected instance
    static constexpr std::int64_t Count = 2;
};

// Axis flags, one hexadecimal digit per axis; All is the centre handle.
struct QIRNO_EEditAxis {
    static constexpr std::int64_t None = 0x0;
    static constexpr std::int64_t X = 0x1;
    static constexpr std::int64_t Y = 0x10;
    static constexpr std::int64_t Z = 0x100;
    static constexpr std::int64_t All = 0x111;
};

class QIRNO_Gizmo : public QIRNO_Class {
public:
    static constexpr const char* ClassName_ = "QIRNO_Gizmo";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_Class::ClassRecord_};

    // A selected instance: an engine instance id for the default callbacks,
    // or whatever value replaced callbacks accept.
    using Instance = double;
    // The state of one selected instance captured by the last idle step; the
    // base every frame of a drag is computed from.
    struct InstanceData {
        QIRNO_Vec3 Offset;   // position minus the gizmo's Position
        QIRNO_Vec3 Rotation; // Euler angles, degrees
        QIRNO_Vec3 Scale;
    };

    // The first construction loads the three handle models from
    // Data/QIRNO/Models/ and builds the two shared materials; a missing or
    // bad model file throws the model's QIRNO_Exception and the next
    // construction tries again. Later gizmos share the same objects.
    explicit QIRNO_Gizmo(std::optional<double> size = std::nullopt);

    // ---- shared by every gizmo, built by the first construction

    // The handle models by edit type: move, rotate, scale.
    static const std::array<std::shared_ptr<QIRNO_Model>, 3>& Models();
    // The one material that draws the handles in their selection colours.
    static const std::vector<std::shared_ptr<QIRNO_Material>>& MaterialsSelect();

    // ---- members, in the order the constructor sets them

    // A drag is under way: the renderer sets it on grabbing a handle; the
    // idle step and the cancel key clear it.
    bool IsEditing = false;
    bool EnableGridSnap = true;
    // Grid step per axis in world units; a component of 0 does not snap.
    QIRNO_Vec3 GridSize{1.0, 1.0, 1.0};
    bool EnableAngleSnap = true;
    // Degrees; 0 does not snap.
    double AngleSnap = 1.0;
    std::int64_t EditSpace = QIRNO_EEditSpace::Global;
    // Also chooses the model drawn.
    std::int64_t EditType = QIRNO_EEditType::Position;
    std::int64_t EditAxis = QIRNO_EEditAxis::None;
    // Engine mouse button and key codes; an empty cycle key is switched off.
    int ButtonDrag = gm::mb_left;
    std::optional<int> KeyNextEditType = gm::vk_tab;
    std::optional<int> KeyNextEditSpace = gm::vk_space;
    int KeyEditFaster = gm::vk_shift;
    int KeyEditSlower = gm::vk_control;
    int KeyCancel = gm::vk_escape;
    int KeyIgnoreSnap = gm::vk_alt;
    // Drawing scale of the handle models.
    double Size = 10.0;
    // The mean position of the selection, world space.
    QIRNO_Vec3 Position{0.0, 0.0, 0.0};
    // Euler angles in degrees: zero in Global space, the last selected
    // instance's world rotation in Local space.
    QIRNO_Vec3 Rotation{0.0, 0.0, 0.0};
    // The selected instances in selection order, the last selected last.
    std::vector<Instance> Selected;

    // ---- per-gizmo callbacks; replacing one on one gizmo leaves the others

    std::function<bool(Instance)> InstanceExists;
    // Carries the instance's own rotation into world space; identity for an
    // instance whose rotation is given in world space.
    std::function<QIRNO_Matrix(Instance)> GetInstanceGlobalMatrix;
    std::function<double(Instance)> GetInstancePositionX;
    std::function<void(Instance, double)> SetInstancePositionX;
    std::function<double(Instance)> GetInstancePositionY;
    std::function<void(Instance, double)> SetInstancePositionY;
    std::function<double(Instance)> GetInstancePositionZ;
    std::function<void(Instance, double)> SetInstancePositionZ;
    std::function<double(Instance)> GetInstanceRotationX;
    std::function<void(Instance, double)> SetInstanceRotationX;
    std::function<double(Instance)> GetInstanceRotationY;
    std::function<void(Instance, double)> SetInstanceRotationY;
    std::function<double(Instance)> GetInstanceRotationZ;
    std::function<void(Instance, double)> SetInstanceRotationZ;
    std::function<double(Instance)> GetInstanceScaleX;
    std::function<void(Instance, double)> SetInstanceScaleX;
    std::function<double(Instance)> GetInstanceScaleY;
    std::function<void(Instance, double)> SetInstanceScaleY;
    std::function<double(Instance)> GetInstanceScaleZ;
    std::function<void(Instance, double)> SetInstanceScaleZ;

    // ---- instance access: three callbacks each, in the order X, Y, Z

    QIRNO_Vec3 get_instance_position_vec3(Instance instance) const;
    QIRNO_Gizmo& set_instance_position_vec3(Instance instance, const QIRNO_Vec3& v);
    QIRNO_Vec3 get_instance_rotation_vec3(Instance instance) const;
    QIRNO_Gizmo& set_instance_rotation_vec3(Instance instance, const QIRNO_Vec3& v);
    QIRNO_Vec3 get_instance_scale_vec3(Instance instance) const;
    QIRNO_Gizmo& set_instance_scale_vec3(Instance instance, const QIRNO_Vec3& v);

    // ---- selection; nothing checks that an instance exists

    // Appends the instance with a zero record unless it is selected already.
    virtual QIRNO_Gizmo& select(Instance instance);
    virtual bool is_selected(Instance instance) const;
    // Removes the instance and its record; nothing when it is not selected.
    virtual QIRNO_Gizmo& unselect(Instance instance);
    virtual QIRNO_Gizmo& toggle_select(Instance instance);
    virtual QIRNO_Gizmo& clear_selection();
    // The records beside Selected, at the same indices.
    const std::vector<InstanceData>& instance_data() const { return instanceData_; }

    // ---- the frame step

    // Where the line of the ray meets the plane; empty when they are
    // parallel (within the engine's epsilon). A meeting behind the origin
    // counts; the direction need not be of unit length.
    static std::optional<QIRNO_Vec3> intersect_ray_plane(const QIRNO_Vec3& origin, const QIRNO_Vec3& direction,
                                                         const QIRNO_Vec3& point, const QIRNO_Vec3& normal);
    // Drops instances that no longer exist and re-centres on the others,
    // taking the last one's own rotation in Local space.
    QIRNO_Gizmo& update_position();

    // All that one step reads of the world outside the gizmo, taken at one
    // moment: the camera and renderer it casts mouse rays through, the
    // window's mouse and cursor, and the states of the gizmo's button and
    // keys in that frame.
    struct FrameInput {
        // No camera: the step does nothing. Shared for the step's length.
        std::shared_ptr<const QIRNO_BaseCamera> Camera;
        // The rectangle a screen point is taken in; null for the window's.
        // Not owning.
        const QIRNO_IScreenRect* Renderer = nullptr;
        // Window pixels.
        QIRNO_Vec2 Mouse;
        // The window's cursor shape, kept at a drag's start.
        int Cursor = 0;
        bool DragHeld = false;             // ButtonDrag held
        bool NextEditTypePressed = false;  // KeyNextEditType pressed; false while it is switched off
        bool NextEditSpacePressed = false; // KeyNextEditSpace pressed; likewise
        bool CancelPressed = false;        // KeyCancel pressed
        bool EditFaster = false;           // KeyEditFaster held
        bool EditSlower = false;           // KeyEditSlower held
        bool IgnoreSnap = false;           // KeyIgnoreSnap held
    };
    // The frame's inputs as they stand now: the current camera and renderer,
    // the window's mouse and cursor, and the engine's input for the gizmo's
    // own button and keys. Reads only; changes nothing.
    FrameInput read_frame_input() const;
    // Once a frame from the renderer's update: step() on the frame's inputs,
    // read once at the start. The delta time is not read.
    QIRNO_Gizmo& update(double deltaTime = 0.0);
    // The idle step, or while a drag is under way and the drag button is held
    // the edit step, on the inputs given. Does nothing without a camera.
    QIRNO_Gizmo& step(const FrameInput& input);

    // ---- drawing: the model of EditType scaled by Size, turned by Rotation,
    // at Position; leaves the engine's world matrix set to that transform

    // Draws at once; null materials take the model's own. An EditType
    // outside 0 to 2 throws QIRNO_OutOfRangeException naming it, after the
    // world matrix is set.
    QIRNO_Gizmo& submit(const std::vector<std::shared_ptr<QIRNO_Material>>* materials = nullptr);
    // Records into the materials' queues with that world matrix.
    QIRNO_Gizmo& render(const std::vector<std::shared_ptr<QIRNO_Material>>* materials = nullptr);
    // The world matrix submit and render draw with.
    QIRNO_Matrix world_matrix() const;

    // Runs the destroy actions and empties the selection; a second call does
    // nothing more. The shared models and materials stay.
    void destroy() override;

    // ---- drag state, for whoever needs to look (tests, tools)

    const std::optional<QIRNO_Vec2>& mouse_lock_at() const { return mouseLockAt_; }
    const std::optional<QIRNO_Vec3>& mouse_offset() const { return mouseOffset_; }
    const std::optional<int>& cursor_backup() const { return cursorBackup_; }
    const std::optional<QIRNO_Vec3>& position_backup() const { return positionBackup_; }
    const QIRNO_Vec3& scale_by() const { return scaleBy_; }
    const QIRNO_Vec3& rotate_by() const { return rotateBy_; }

private:
    // What the edit step hands to the edit types and the apply step: the
    // frame's inputs and the gizmo's axes at the drag's start.
    struct Frame {
        const FrameInput& input;
        QIRNO_Vec3 axisX, axisY, axisZ;
        std::array<double, 16> axisMatrix;
        std::array<double, 16> axisMatrixInverse;

        const QIRNO_Vec3& axis(int index) const { return index == 0 ? axisX : index == 1 ? axisY : axisZ; }
    };

    void idle_step_(const FrameInput& input);
    void edit_step_(const FrameInput& input);
    // The plane a move or scale drag of EditAxis measures the mouse in: of
    // the two gizmo planes holding a single grabbed axis, the one the camera
    // looks at more squarely; the camera's own plane for the centre handle;
    // none for no handle or two axes.
    std::optional<QIRNO_Vec3> drag_plane_normal_(const Frame& frame) const;
    void move_step_(const Frame& frame);
    void rotate_step_(const Frame& frame);
    void scale_step_(const Frame& frame);
    void apply_step_(const Frame& frame);
    std::optional<QIRNO_Vec3> mouse_hit_(const Frame& frame, const QIRNO_Vec3& point, const QIRNO_Vec3& normal) const;
    // Drops entry i from both lists.
    void erase_entry_(std::size_t i);
    // Drops the instances that no longer exist and, when any are left, moves
    // Position to their mean; returns how many are left.
    std::size_t drop_destroyed_and_center_();
    void set_default_callbacks_();
    // The model of EditType; throws for an EditType that names none.
    QIRNO_Model* model_of_edit_type_() const;

    std::optional<QIRNO_Vec2> mouseLockAt_;
    std::optional<QIRNO_Vec3> mouseOffset_;
    std::optional<int> cursorBackup_;
    std::optional<QIRNO_Vec3> positionBackup_;
    std::vector<InstanceData> instanceData_;
    QIRNO_Vec3 scaleBy_{0.0, 0.0, 0.0};
    QIRNO_Vec3 rotateBy_{0.0, 0.0, 0.0};
    bool destroyed_ = false;
};
