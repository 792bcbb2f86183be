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

// What the scopes of a set-and-reset pair share: the reset runs once, at
// end() or at the end of the scope, and only when the set took. The set is
// done before this base is made, so a set that throws resets nothing.
template <auto Reset>
class PairScope {
public:
    ~PairScope() { end(); }
    // Whether the set took and the reset has not yet run.
    bool active() const { return active_; }
    void end() {
        if (active_)
            Reset();
        active_ = false;
    }
    PairScope(const PairScope&) = delete;
    PairScope& operator=(const PairScope&) = delete;

protected:
    explicit PairScope(bool set) : active_(set) {}

private:
    bool active_;
};

// gpu_push_state now, gpu_pop_state at the end.
class GpuStateScope : public PairScope<gpu_pop_state> {
public:
    GpuStateScope() : PairScope((gpu_push_state(), true)) {}
};

// surface_set_target now, surface_reset_target at the end; a surface that
// does not exist sets nothing and so resets nothing.
class SurfaceTargetScope : public PairScope<surface_reset_target> {
public:
    explicit SurfaceTargetScope(Surface surface) : PairScope(surface_set_target(surface)) {}
};

// shader_set now, shader_reset at the end.
class ShaderScope : public PairScope<shader_reset> {
public:
    explicit ShaderScope(Shader shader) : PairScope((shader_set(shader), true)) {}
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
