/*
 * Holds the shared pointer that keeps the current renderer alive.
 */
#include "qirno/core/renderer_current.hpp"

namespace qirno::detail {

std::shared_ptr<QIRNO_BaseRenderer> qirnoRendererCurrent;

} // namespace qirno::detail
