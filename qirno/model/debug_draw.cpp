/*
 * Supplies the shared debug line format, kept in the model state and built by the lambda when
 * vertex_format_once needs it.
 */
#include "qirno/model/debug_draw.hpp"

#include "qirno/model/model_state.hpp"
#include "qirno/model/vertex_format_record.hpp"

namespace qirno::detail {

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_debug() {
    return vertex_format_once(model_state().qirnoVFormatDebug, [] {
        return std::make_shared<QIRNO_VertexFormat>(QIRNO_VertexFormat::Record{.Colors = true});
    });
}

} // namespace qirno::detail
