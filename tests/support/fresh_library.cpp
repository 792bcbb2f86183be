#include "support/fresh_library.hpp"

#include "qirno/startup.hpp"

#include "engine/core/matrix.hpp"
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

} // namespace qirno_test
