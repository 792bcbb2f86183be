#include "qirno/model/debug_draw.hpp"

#include "qirno/model/model_state.hpp"
#include "qirno/model/vertex_format_record.hpp"

namespace qirno::detail {

const std::shared_ptr<QIRNO_VertexFormat>& qirno_vformat_debug() {
    auto& format = model_state().qirnoVFormatDebug;
    if (vertex_format_cache_stale(format))
        format = std::make_shared<QIRNO_VertexFormat>(QIRNO_VertexFormat::Record{.Colors = true});
    return format;
}

} // namespace qirno::detail
