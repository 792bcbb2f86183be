#pragma once

// Whether vertex programs can sample textures here, found out by drawing:
// the probe program's vertex stage reads a white texture, and a one-pixel
// surface shows whether the white arrived.

// Runs the probe at the first call (needs the graphics layer) and keeps the
// answer; later calls draw nothing.
bool qirno_vtf_is_supported();

namespace qirno::detail {

// Runs the probe and logs "Vertex texture fetching IS supported!" (or NOT)
// at INFO level, the library's one line in normal running; start-up does
// this once.
void qirno_vtf_report();

} // namespace qirno::detail
