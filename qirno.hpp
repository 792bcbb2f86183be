#pragma once

// The library's whole public API. Each subsystem adds its headers here.

#include "engine/gm.hpp"

#include "qirno/core/class.hpp"
#include "qirno/core/exception.hpp"
