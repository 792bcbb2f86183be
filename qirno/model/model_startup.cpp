#include "qirno/model/model_startup.hpp"

#include "qirno/core/state_slot.hpp"
#include "qirno/model/model.hpp"
#include "qirno/model/model_state.hpp"
#include "qirno/resources/resource_factories.hpp"

namespace qirno::detail {

ModelState& model_state() {
    // the state alone: registrations belong to qirno_startup()
    auto& slot = model_state_slot();
    if (!slot)
        slot.emplace().qirnoVBufferDebug = gm::vertex_create_buffer();
    return *slot;
}

void model_startup() {
    model_state();
    resource_factory_register(".qirno", [] { return std::make_shared<QIRNO_Model>(); });
}

void model_shutdown() {
    auto& slot = model_state_slot();
    if (!slot)
        return;
    gm::vertex_delete_buffer(slot->qirnoVBufferDebug);
    // buffers made with these formats keep their own copy of the layout; a
    // caller may have deleted a format already, and only live ones go
    for (const auto& [hash, raw] : slot->vertexFormatRaw)
        if (gm::vertex_format_exists(raw))
            gm::vertex_format_delete(raw);
    state_slot_reset(slot);
}

} // namespace qirno::detail
