#pragma once

// The library keeps all its mutable state in one object
// (qirno/library_state.hpp), with one member per folder in the library's
// order (core, resources, model, scene, shaders, materials, render,
// renderers, animation, importers; math and collision keep none).
//
// Before qirno_startup(): the object is made by the first use of any
// folder's accessor (qirno::detail::core_state(), ...), and the first use of
// a folder's accessor starts that folder alone (its member made empty and
// its own registrations made), so a test or a tool that never starts the
// library finds empty state rather than none. Registrations one folder makes
// with another (the model folder's ".qirno" with the resource manager) exist
// only once the registering folder has started: code that relies on them
// runs after qirno_startup(). The object itself is never destroyed: a
// program that never calls qirno_shutdown() leaves it to the end of the
// process, and nothing of the library runs at exit.

// Starts every folder that has not started yet, in the library's order, and
// makes each folder's registrations and the built-in shaders and materials.
// The game runs it once, before its first room; later calls do nothing until
// qirno_shutdown(), so the state made by the first stays.
void qirno_startup();

// Undoes qirno_startup() and returns the library state to what a fresh
// process has. First every pending background load ends: its callback is
// called with a QIRNO_Exception naming the shutdown (so a resource manager's
// Loading comes back to 0). Then each folder shuts down in the reverse
// order, releasing the engine resources the library holds (the debug vertex
// buffer, cached vertex formats, sprites, the bake surface) and forgetting
// every registration, and its member is emptied. A later qirno_startup()
// starts it again.
//
// Library objects still held elsewhere stay readable, but an object made
// before the shutdown that holds engine resources (a model, a material, a
// render queue) refuses to draw, to be applied or to be submitted
// afterwards, with a QIRNO_Exception that says so; make it again. Should a
// callback throw, every other callback and the whole shutdown still run and
// the first exception is rethrown at the end.
void qirno_shutdown();
