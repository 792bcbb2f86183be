#pragma once

// Applying and resetting materials: see QIRNO_Material::apply.

#include "qirno/materials/material.hpp"
