#pragma once

// The zombies' materials: one base material with the zombie programs (lit
// and depth, which dissolve and flash), and its male and female variants,
// each with its own render queue and skin. Every zombie draws with a clone
// of one variant, whose apply handler feeds the programs that zombie's
// dissolve and hurt.

#include <memory>

#include "qirno.hpp"

namespace demo {

class OZombie;

// Each returns the same object on every call while the demo runs (they live
// in its run objects, demo/shared/run_objects.hpp).
const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombie();
const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombieMale();
const std::shared_ptr<QIRNO_DefaultMaterial>& MatZombieFemale();

// Uploads the zombie's dissolve and hurt to the current program: the apply
// handler each zombie binds to its own material.
void zombie_material_on_apply(const OZombie& zombie);

} // namespace demo
