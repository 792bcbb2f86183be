#pragma once

#include "engine/gm.hpp"

namespace demo {

// The start room's one object: picks day or night, gives the default and
// terrain materials their depth-only shader, makes the resource manager and
// the terrain (each unless an object before it did, demo/shared/run_objects.hpp),
// and goes to the demo room. Once per run.
class OInit : public gm::Object {
public:
    void on_create() override;
};

} // namespace demo
