#pragma once

// The renderer games use: the base renderer's frame with a depth G-buffer
// pass and screen-space ambient occlusion after the shadow pass. Their
// results reach the forward pass as the samplers "qirno_GBuffer" and
// "qirno_SSAO", white when the pass that fills them is off.

#include "qirno/renderers/base_renderer.hpp"

class QIRNO_DefaultRenderer : public QIRNO_BaseRenderer {
public:
    static constexpr const char* ClassName_ = "QIRNO_DefaultRenderer";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_BaseRenderer::ClassRecord_};

    QIRNO_DefaultRenderer() { inherit_(ClassRecord_); }

    bool EnableGBuffer = false;
    // The depth surface's size over the render size.
    double GBufferScale = 1.0;
    // Needs EnableGBuffer.
    bool EnableSSAO = false;
    // The occlusion surfaces' size over the render size; scales the radius.
    double SSAOScale = 1.0;
    double SSAORadius = 16.0;
    double SSAOPower = 1.0;
    double SSAOAngleBias = 0.03;
    double SSAODepthRange = 10.0;

    QIRNO_BaseRenderer& render(std::optional<bool> clearQueues = {}) override;
    // The base renderer's destroy, then the three surfaces of its own.
    void destroy() override;
    void BaseRenderer_destroy() { QIRNO_BaseRenderer::destroy(); }

    gm::Surface depth_buffer_surface() const { return surDepthBuffer_; }
    gm::Surface ssao_surface() const { return surSSAO_; }
    gm::Surface work_surface() const { return surWork_; }

protected:
    gm::Surface surDepthBuffer_{gm::noone};
    gm::Surface surSSAO_{gm::noone};
    gm::Surface surWork_{gm::noone};
};

// The older name of the default renderer; adds nothing.
class QIRNO_Renderer : public QIRNO_DefaultRenderer {
public:
    static constexpr const char* ClassName_ = "QIRNO_Renderer";
    static constexpr QIRNO_ClassRecord ClassRecord_{ClassName_, &QIRNO_DefaultRenderer::ClassRecord_};

    QIRNO_Renderer() { inherit_(ClassRecord_); }
};
