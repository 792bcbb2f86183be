/*
 * Reads and sets the current pass and instance id in the shared render state, and translates
 * passes to names and back through two constant tables searched from the front.
 */
#include "qirno/render/render_pass.hpp"

#include "qirno/core/exception.hpp"
#include "qirno/materials/material.hpp"
#include "qirno/render/render_state.hpp"

#include "engine/core/math.hpp"

#include <array>
#include <utility>

int qirno_render_pass_get() { return qirno::detail::render_state().qirnoRenderPass; }

void qirno_render_pass_set(int pass) {
    // The reset comes first, so the outgoing material ends while the old pass is still current.
    qirno_material_reset();
    qirno::detail::render_state().qirnoRenderPass = pass;
}

void qirno_set_instance_id(double id) { qirno::detail::render_state().qirnoInstanceID = id; }

std::string qirno_render_pass_to_string(double pass) {
    static constexpr std::array<std::pair<int, const char*>, 5> names{{
        {QIRNO_ERenderPass::Shadows, "Shadows"},
        {QIRNO_ERenderPass::DepthOnly, "DepthOnly"},
        {QIRNO_ERenderPass::Forward, "Forward"},
        {QIRNO_ERenderPass::Alpha, "Alpha"},
        {QIRNO_ERenderPass::Id, "Id"},
    }};
    // A value with no entry runs through the whole table: 2.0 matches none of the five and gives
    // "".
    for (const auto& [value, name] : names)
        if (gm::real_eq(pass, value))
            return name;
    return "";
}

int qirno_render_pass_from_string(const std::string& name) {
    // Six names share five passes, so "Deferred" becomes 1 and qirno_render_pass_to_string turns
    // that 1 into "DepthOnly".
    static constexpr std::array<std::pair<const char*, int>, 6> passes{{
        {"Shadows", QIRNO_ERenderPass::Shadows},
        {"Deferred", QIRNO_ERenderPass::DepthOnly},
        {"DepthOnly", QIRNO_ERenderPass::DepthOnly},
        {"Forward", QIRNO_ERenderPass::Forward},
        {"Alpha", QIRNO_ERenderPass::Alpha},
        {"Id", QIRNO_ERenderPass::Id},
    }};
    for (const auto& [passName, value] : passes)
        if (name == passName)
            return value;
    throw QIRNO_Exception("Invalid render pass \"" + name + "\"!");
}
