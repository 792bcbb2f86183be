#include "qirno/core/core_startup.hpp"

#include "qirno/core/async.hpp"
#include "qirno/core/debug_draw.hpp"
#include "qirno/core/renderer_current.hpp"

namespace qirno::detail {

void core_startup() {
    async_startup();
    qirnoRendererCurrent.reset();
    debug_draw_startup();
}

} // namespace qirno::detail
