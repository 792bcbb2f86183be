#include "qirno/model/renderable.hpp"

// the interface adds no member to the object that takes it in
const QIRNO_Interface QIRNO_IRenderable::Interface{"QIRNO_IRenderable", [](QIRNO_Class&) {}};
