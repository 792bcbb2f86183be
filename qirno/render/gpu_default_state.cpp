/*
 * The first call stores the GPU settings of that moment, which later calls return.
 */
#include "qirno/render/gpu_default_state.hpp"

#include "qirno/render/render_state.hpp"

const gm::GpuState& qirno_gpu_get_default_state() {
    auto& state = qirno::detail::render_state();
    if (!state.gpuDefaultState)
        state.gpuDefaultState = gm::gpu_get_state();
    return *state.gpuDefaultState;
}
