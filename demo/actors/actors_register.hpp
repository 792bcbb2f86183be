#pragma once

namespace demo {

// Registers the actors' objects: the falling-object base and what derives
// from it.
void actors_register();

} // namespace demo
