#pragma once

// The library keeps all its mutable state in one object
// (qirno/library_state.hpp), with one member per folder in the library's
// order (core, resources, model, scene, shaders, materials, render, gizmo,
// renderers, animation, importers, terrain, particles; math and collision
// keep none).
//
// Start-up is explicit. Before qirno_startup() a folder's accessor
// (qirno::detail::core_state(), ...) makes that folder's state as a fresh
// start-up would, and nothing else: no folder registers a resource factory,
// a hook, an asset or a built-in shader or material by name until
// qirno_startup() runs its start-up. So a test or a tool that never starts
// the library finds empty state rather than none, and a terrain or a
// material made before the start-up leaves the registries as they were.
// The object itself is never destroyed: a program that never calls
// qirno_shutdown() leaves it to the end of the process, and nothing of the
// library runs at exit.

// Starts every folder that has not started yet, in the library's order, and
// makes each folder's registrations and the built-in shaders and materials.
// The game runs it once, before its first room; later calls do nothing until
// qirno_shutdown(), so the state made by the first stays. A start-up that
// fails (a library manifest it cannot read, say) is undone as by
// qirno_shutdown() before its exception goes on, so a later call starts
// afresh rather than registering twice.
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
