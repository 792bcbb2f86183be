#pragma once

// Scopes for the terrain's own draws into surfaces (the heightmap read and
// the splatmap bake): whatever fails between the start and the end, the
// caller's GPU state, render target and shader come back and the surface is
// freed.

#include "engine/core/handle.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/surface.hpp"

namespace qirno::detail {

using TerrainSurface = gm::UniqueHandle<gm::Surface, gm::surface_free>;

// gpu_push_state now, gpu_pop_state at the end of the scope.
class GpuStateScope {
public:
    GpuStateScope() { gm::gpu_push_state(); }
    ~GpuStateScope() { gm::gpu_pop_state(); }
    GpuStateScope(const GpuStateScope&) = delete;
    GpuStateScope& operator=(const GpuStateScope&) = delete;
};

// surface_set_target now, surface_reset_target at the end of the scope.
class SurfaceTargetScope {
public:
    explicit SurfaceTargetScope(gm::Surface surface) : set_(gm::surface_set_target(surface)) {}
    ~SurfaceTargetScope() {
        if (set_)
            gm::surface_reset_target();
    }
    SurfaceTargetScope(const SurfaceTargetScope&) = delete;
    SurfaceTargetScope& operator=(const SurfaceTargetScope&) = delete;

private:
    bool set_;
};

// shader_set now, shader_reset at the end of the scope.
class ShaderScope {
public:
    explicit ShaderScope(gm::Shader shader) { gm::shader_set(shader); }
    ~ShaderScope() { gm::shader_reset(); }
    ShaderScope(const ShaderScope&) = delete;
    ShaderScope& operator=(const ShaderScope&) = delete;
};

} // namespace qirno::detail
