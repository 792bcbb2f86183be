/*
 * Appends one record per call for GPU state, shaders, uniforms, matrices and vertex buffers,
 * changing no engine state until the queue is replayed. All methods go through record_, so they
 * share its refusal of a destroyed queue and its count, which comes from the length of the braced
 * list. Since replay follows recording order, a shader has to be recorded ahead of the uniforms
 * and samplers meant for it, and a matrix ahead of the draws that use it.
 */
#include "qirno/render/render_queue.hpp"

// Recorders of the GPU-state, shader, uniform, matrix and vertex-buffer
// commands: number, count and the arguments in parameter order.

namespace {
using Value = QIRNO_RenderValue;
using Command = QIRNO_ERenderCommand;
} // namespace

QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_alphatestenable(Value enable) {
    // The value goes in unconverted, as in the other one-value setters; set_gpu_fog is the one
    // that tests its flag while recording.
    return record_(Command::SetGpuAlphaTestEnable, {enable});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_alphatestref(Value value) {
    return record_(Command::SetGpuAlphaTestRef, {value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_blendenable(Value enable) {
    return record_(Command::SetGpuBlendEnable, {enable});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_blendmode(Value mode) {
    return record_(Command::SetGpuBlendMode, {mode});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_blendmode_ext(Value src, Value dest) {
    // Source and destination factors are two arguments here, where set_gpu_blendmode records a
    // single mode.
    return record_(Command::SetGpuBlendModeExt, {src, dest});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_blendmode_ext_sepalpha(Value src, Value dest, Value srcAlpha,
                                                                     Value destAlpha) {
    // The colour pair comes before the alpha pair, giving a count of 4.
    return record_(Command::SetGpuBlendModeExtSepAlpha, {src, dest, srcAlpha, destAlpha});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_colorwriteenable(Value red, Value green, Value blue, Value alpha) {
    // All four channels are recorded each time. One left out is stored as undefined, not as its
    // present setting, so a caller changing one channel should pass the others too.
    return record_(Command::SetGpuColorWriteEnable, {red, green, blue, alpha});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_cullmode(Value mode) { return record_(Command::SetGpuCullMode, {mode}); }
// One command number has two record lengths: an enable of 0.6 counts as true and gives four
// arguments, while 0.5 counts as false and gives one.
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_fog(Value enable, Value color, Value start, Value end) {
    // the recorded flag is the boolean, so that replay tests one kind only
    if (enable.as_bool())
        return record_(Command::SetGpuFog, {Value(true), color, start, end});
    // Colour, start and end are dropped here, so a reader of the record must test the flag before
    // it reaches for them.
    return record_(Command::SetGpuFog, {Value(false)});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_filter(Value linear) {
    return record_(Command::SetGpuTexFilter, {linear});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_filter_ext(Value sampler, Value linear) {
    // The sampler comes first and is stored as given. The program that has it must be current when
    // the record is replayed, not when this is called.
    return record_(Command::SetGpuTexFilterExt, {sampler, linear});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_max_aniso(Value value) {
    return record_(Command::SetGpuTexMaxAniso, {value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_max_aniso_ext(Value sampler, Value value) {
    return record_(Command::SetGpuTexMaxAnisoExt, {sampler, value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_max_mip(Value value) {
    // Highest and lowest mip are separate records, and neither is compared with the other.
    return record_(Command::SetGpuTexMaxMip, {value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_max_mip_ext(Value sampler, Value value) {
    return record_(Command::SetGpuTexMaxMipExt, {sampler, value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_min_mip(Value value) {
    return record_(Command::SetGpuTexMinMip, {value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_min_mip_ext(Value sampler, Value value) {
    return record_(Command::SetGpuTexMinMipExt, {sampler, value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_mip_bias(Value value) {
    return record_(Command::SetGpuTexMipBias, {value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_mip_bias_ext(Value sampler, Value value) {
    return record_(Command::SetGpuTexMipBiasExt, {sampler, value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_mip_enable(Value value) {
    // Enabling mips and choosing their filter are separate commands; recording one adds nothing
    // for the other.
    return record_(Command::SetGpuTexMipEnable, {value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_mip_enable_ext(Value sampler, Value value) {
    return record_(Command::SetGpuTexMipEnableExt, {sampler, value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_mip_filter(Value value) {
    return record_(Command::SetGpuTexMipFilter, {value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_mip_filter_ext(Value sampler, Value value) {
    return record_(Command::SetGpuTexMipFilterExt, {sampler, value});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_repeat(Value repeat) {
    return record_(Command::SetGpuTexRepeat, {repeat});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_tex_repeat_ext(Value sampler, Value repeat) {
    return record_(Command::SetGpuTexRepeatExt, {sampler, repeat});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_zfunc(Value func) { return record_(Command::SetGpuZFunc, {func}); }
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_ztestenable(Value enable) {
    // Depth test, comparison and depth write each have their own record. To change them for a few
    // draws only, put the records between push_gpu_state and pop_gpu_state.
    return record_(Command::SetGpuZTestEnable, {enable});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_gpu_zwriteenable(Value enable) {
    return record_(Command::SetGpuZWriteEnable, {enable});
}

QIRNO_RenderQueue& QIRNO_RenderQueue::set_projection_matrix(Value matrix) {
    // An array is held by reference, so refilling one matrix between two records makes both replay
    // with the last contents. Use a separate array for each matrix that must differ.
    return record_(Command::SetProjectionMatrix, {matrix});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_sampler(Value sampler, Value texture) {
    // Both a stage number and a name are stored unchanged; which of the two it is gets decided at
    // replay.
    return record_(Command::SetSampler, {sampler, texture});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_shader(Value shader) { return record_(Command::SetShader, {shader}); }
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_f(Value name, Value x) {
    // The name stays a name in the record, so the same record can serve whichever program is
    // current at each replay.
    return record_(Command::SetUniformFloat, {name, x});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_f2(Value name, Value x, Value y) {
    return record_(Command::SetUniformFloat2, {name, x, y});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_f3(Value name, Value x, Value y, Value z) {
    return record_(Command::SetUniformFloat3, {name, x, y, z});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_f4(Value name, Value x, Value y, Value z, Value w) {
    // The name counts as an argument: four components give a count of 5 and seven entries in the
    // list.
    return record_(Command::SetUniformFloat4, {name, x, y, z, w});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_f_array(Value name, Value values) {
    // The array is one value, so the count is 2 whatever its length.
    return record_(Command::SetUniformFloatArray, {name, values});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_i(Value name, Value x) {
    // The number is not rounded or converted to an integer while recording; the command number
    // alone sets it apart from set_uniform_f.
    return record_(Command::SetUniformInt, {name, x});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_i2(Value name, Value x, Value y) {
    return record_(Command::SetUniformInt2, {name, x, y});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_i3(Value name, Value x, Value y, Value z) {
    return record_(Command::SetUniformInt3, {name, x, y, z});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_i4(Value name, Value x, Value y, Value z, Value w) {
    return record_(Command::SetUniformInt4, {name, x, y, z, w});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_i_array(Value name, Value values) {
    return record_(Command::SetUniformIntArray, {name, values});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_matrix(Value name) {
    // No matrix is recorded, so a set_world_matrix meant for this uniform has to stand earlier in
    // the list.
    return record_(Command::SetUniformMatrix, {name});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_uniform_matrix_array(Value name, Value matrices) {
    // Two matrices given as 32 reals or as two arrays of 16 produce the same count of 2; the form
    // is told apart at replay.
    return record_(Command::SetUniformMatrixArray, {name, matrices});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_view_matrix(Value matrix) {
    return record_(Command::SetViewMatrix, {matrix});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::set_world_matrix(Value matrix) {
    // Replaces nothing recorded before: with two of these in a row, both are kept and replayed in
    // order.
    return record_(Command::SetWorldMatrix, {matrix});
}
QIRNO_RenderQueue& QIRNO_RenderQueue::submit_vertex_buffer(Value vertexBuffer, Value primitiveType, Value texture) {
    // The buffer comes first here, whereas the mesh draws put it last, so their argument positions
    // cannot be reused to read this record.
    return record_(Command::SubmitVertexBuffer, {vertexBuffer, primitiveType, texture});
}
