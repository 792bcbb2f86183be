#pragma once

// Scopes for the draw state a pass sets and must put back: whatever leaves
// the scope, a return or an exception, the caller's GPU state, render target,
// shader or matrix comes back. Each one may be ended early with end(), after
// which its destructor does nothing; none can be copied or moved.

#include "engine/core/handle.hpp"
#include "engine/core/matrix.hpp"
#include "engine/gpu/gpu_state.hpp"
#include "engine/gpu/shader.hpp"
#include "engine/gpu/surface.hpp"

#include <vector>

namespace gm {

// A surface freed at the end of its owner's scope.
using UniqueSurface = UniqueHandle<Surface, surface_free>;

// gpu_push_state now, gpu_pop_state at the end.
class GpuStateScope {
public:
    GpuStateScope() { gpu_push_state(); }
    ~GpuStateScope() { end(); }
    void end() {
        if (active_)
            gpu_pop_state();
        active_ = false;
    }
    GpuStateScope(const GpuStateScope&) = delete;
    GpuStateScope& operator=(const GpuStateScope&) = delete;

private:
    bool active_ = true;
};

// surface_set_target now, surface_reset_target at the end; a surface that
// does not exist sets nothing and so resets nothing.
class SurfaceTargetScope {
public:
    explicit SurfaceTargetScope(Surface surface) : active_(surface_set_target(surface)) {}
    ~SurfaceTargetScope() { end(); }
    // Whether the target was set (and is not yet reset).
    bool active() const { return active_; }
    void end() {
        if (active_)
            surface_reset_target();
        active_ = false;
    }
    SurfaceTargetScope(const SurfaceTargetScope&) = delete;
    SurfaceTargetScope& operator=(const SurfaceTargetScope&) = delete;

private:
    bool active_;
};

// shader_set now, shader_reset at the end.
class ShaderScope {
public:
    explicit ShaderScope(Shader shader) { shader_set(shader); }
    ~ShaderScope() { end(); }
    void end() {
        if (active_)
            shader_reset();
        active_ = false;
    }
    ShaderScope(const ShaderScope&) = delete;
    ShaderScope& operator=(const ShaderScope&) = delete;

private:
    bool active_ = true;
};

// Keeps the current matrix of one type (matrix_world, matrix_view,
// matrix_projection) and sets it back at the end; an unknown type is the
// engine error of matrix_get.
class MatrixScope {
public:
    explicit MatrixScope(int type) : type_(type), saved_(matrix_get(type)) {}
    ~MatrixScope() { end(); }
    // The matrix as it was when the scope began.
    const std::vector<double>& saved() const { return saved_; }
    void end() {
        if (active_)
            matrix_set(type_, saved_);
        active_ = false;
    }
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;

private:
    int type_;
    std::vector<double> saved_;
    bool active_ = true;
};

} // namespace gm
