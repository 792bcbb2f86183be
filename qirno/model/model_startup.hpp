#pragma once

namespace qirno::detail {

// Makes the model folder's state when there is none (an empty vertex-format
// cache and the debug line vertex buffer) and registers QIRNO_Model with the
// resource manager for ".qirno" files. A state already made stays as it is.
void model_startup();

// Deletes the debug line vertex buffer and the cached engine vertex formats
// and releases the model state, so the cache and the shared formats are made
// anew on their next use.
void model_shutdown();

} // namespace qirno::detail
