/*
 * Brings the library to a known state between tests: it is shut down first, the engine state
 * beneath it is reset or restarted next, and any new start comes last.
 */
#include "support/fresh_library.hpp"

#include "qirno/startup.hpp"

#include "engine/core/matrix.hpp"
#include "engine/engine_shutdown.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/recorder.hpp"
#include "engine/gpu/shader.hpp"

namespace qirno_test {

void restart_library() {
    qirno_shutdown();
    gm::detail::gpu_reset_state();
    gm::shader_reset();
    gm::gpu_recorder_stop();
    qirno_startup();
}

void stop_library() {
    qirno_shutdown();
    gm::shader_reset();
    gm::detail::reset_current_matrices();
}

void restart_on_null_device(gm::GpuConfig config) {
    qirno_shutdown();
    gm::engine_shutdown();
    // Overrides the caller's device and keeps the rest of `config`.
    config.device = gm::GpuDeviceKind::null;
    gm::gpu_startup(config);
    qirno_startup();
}

} // namespace qirno_test
