// The animation tests' fixtures, built into this folder's executable too
// (each test folder is an executable of its own).
#include "qirno/animation/animation_fixtures.cpp"
