#pragma once

// The buffer handle's name alone, for headers that only pass buffers on;
// engine/core/buffer.hpp has the handle itself and the functions.

namespace gm {

template <class Tag>
struct Handle;
using Buffer = Handle<struct BufferTag>;

} // namespace gm
