#include "qirno/model/model_startup.hpp"

#include "qirno/model/model.hpp"
#include "qirno/model/model_state.hpp"
#include "qirno/resources/resource_factories.hpp"

namespace qirno::detail {

namespace {

// None before start-up and after shutdown; see core_startup.cpp.
std::unique_ptr<ModelState> modelState;

} // namespace

ModelState& model_state() {
    if (modelState == nullptr)
        model_startup();
    return *modelState;
}

void model_startup() {
    if (modelState != nullptr)
        return;
    auto state = std::make_unique<ModelState>();
    state->qirnoVBufferDebug = gm::vertex_create_buffer();
    modelState = std::move(state);
    resource_factory_register(".qirno", [] { return std::make_shared<QIRNO_Model>(); });
}

void model_shutdown() {
    if (modelState == nullptr)
        return;
    gm::vertex_delete_buffer(modelState->qirnoVBufferDebug);
    // buffers made with these formats keep their own copy of the layout
    for (const auto& [hash, raw] : modelState->vertexFormatRaw) gm::vertex_format_delete(raw);
    modelState.reset();
}

} // namespace qirno::detail
