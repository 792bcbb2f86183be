/*
 * Passes once the actors' registration header compiles and the test program links.
 */
#include <gtest/gtest.h>

#include "demo/actors/actors_register.hpp"

TEST(ActorsRegister, Links) { SUCCEED(); }
