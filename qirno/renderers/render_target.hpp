#pragma once

#include "qirno/core/class.hpp"
#include "qirno/core/exception.hpp"

// What can be made the GPU's render target and released again. A class
// takes it in with implement(QIRNO_IRenderTarget::Interface) in its
// constructor and overrides both operations; the defaults throw
// QIRNO_NotImplementedException. Every reset_target() matches a set_target()
// that returned true.
class QIRNO_IRenderTarget {
public:
    static const QIRNO_Interface Interface;

    virtual ~QIRNO_IRenderTarget() = default;
    // True when a target was set.
    virtual bool set_target() { throw QIRNO_NotImplementedException(); }
    virtual QIRNO_IRenderTarget& reset_target() { throw QIRNO_NotImplementedException(); }

protected:
    QIRNO_IRenderTarget() = default;
    QIRNO_IRenderTarget(const QIRNO_IRenderTarget&) = delete;
    QIRNO_IRenderTarget& operator=(const QIRNO_IRenderTarget&) = delete;
};
