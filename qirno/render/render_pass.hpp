#pragma once

#include <string>

// The render passes. Pass p is bit p of a pass mask (a material's RenderPass,
// a recorded ApplyMaterial's mask); slot 2 has no pass and no name. The
// members are plain ints so that they index per-pass arrays and build masks
// without casts.
struct QIRNO_ERenderPass {
    enum : int {
        Shadows = 0,
        DepthOnly = 1,
        Forward = 3,
        Alpha = 4,
        Id = 5,
    };
    // The number of per-pass slots, 0 to 5.
    static constexpr int Count = 6;
};

// The current render pass; Forward at start-up.
int qirno_render_pass_get();
// Ends the current material (and shader) with qirno_material_reset(), also
// when `pass` is already current, then makes `pass` current. The value is not
// checked: a pass outside the members is admitted by every mask with its bit.
void qirno_render_pass_set(int pass);
// "Shadows", "DepthOnly", "Forward", "Alpha" or "Id"; "" for any other value.
std::string qirno_render_pass_to_string(double pass);
// The pass of a name ("Deferred" reads as DepthOnly), exact and
// case-sensitive. Any other name throws QIRNO_Exception
// "Invalid render pass \"<name>\"!".
int qirno_render_pass_from_string(const std::string& name);

// Stores the current instance id, which draws record and shaders upload (its
// four low bytes). Not checked.
void qirno_set_instance_id(double id);
