#pragma once

#include "qirno/core/class.hpp"
#include "qirno/core/exception.hpp"

// It lives beside the model, the library class that takes it in, so that
// the model can be one without the model folder knowing the render queues.
//
// What the renderers ask of each of their renderables: render() records the
// object's draws into the render queues of its materials, with the current
// world matrix and instance id, and draws nothing at once. A class takes it
// in with implement(QIRNO_IRenderable::Interface) in its constructor and
// overrides render(); the default throws QIRNO_NotImplementedException.
class QIRNO_IRenderable {
public:
    static const QIRNO_Interface Interface;

    virtual ~QIRNO_IRenderable() = default;
    virtual void render() { throw QIRNO_NotImplementedException(); }

protected:
    QIRNO_IRenderable() = default;
    QIRNO_IRenderable(const QIRNO_IRenderable&) = delete;
    QIRNO_IRenderable& operator=(const QIRNO_IRenderable&) = delete;
};

// An object that implements nothing but the interface, whose render() is
// the default.
class QIRNO_RenderableDefault : public QIRNO_Class, public QIRNO_IRenderable {
public:
    QIRNO_RenderableDefault() { implement(QIRNO_IRenderable::Interface); }
};
