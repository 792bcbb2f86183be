#pragma once

namespace qirno::detail {

// Makes the importers folder's state when there is none: no converter
// function defined and the converter's support not yet decided.
void importers_startup();

// Drops the state; the converter library itself stays loaded.
void importers_shutdown();

} // namespace qirno::detail
