#include "qirno/renderers/render_target.hpp"

// the interface adds no member to the object that takes it in
const QIRNO_Interface QIRNO_IRenderTarget::Interface{"QIRNO_IRenderTarget", [](QIRNO_Class&) {}};
