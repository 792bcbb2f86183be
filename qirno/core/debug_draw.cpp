/*
 * Creates the shared debug-line buffer at start-up, but its vertex format on demand.
 */
#include "qirno/core/debug_draw.hpp"

namespace qirno::detail {

gm::VertexBuffer qirnoVBufferDebug;

void debug_draw_startup() { qirnoVBufferDebug = gm::vertex_create_buffer(); }

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_debug() {
    // Static, so the returned reference stays valid after the call.
    static const auto format = std::make_shared<QIRNO_VertexFormat>(QIRNO_VertexFormat::Record{.Colors = true});
    return format;
}

} // namespace qirno::detail
