# The scripted game on a real driver plays 840 frames on llvmpipe, which
# under the sanitizers takes many minutes a run. In a sanitized tree those
# runs come from a Release build of their own without the sanitizers (the
# folder beside this build folder, with "-playthrough-driver" added: beside
# it, so that it compiles as the Release trees do and shares their compiler
# cache), built with the tree; the game on the null device, the same code
# with the sanitizers, is played by the tests of tests/demo/playthrough/
# here. Included by tests/CMakeLists.txt, which sets
# playthrough_driver_program to the program that plays on the driver.
set(playthrough_driver_program $<TARGET_FILE:test_demo_playthrough_gpu>)
if(NOT QIRNO_SANITIZE)
  return()
endif()

set(driver_tree ${CMAKE_BINARY_DIR}-playthrough-driver)
set(playthrough_driver_program ${driver_tree}/bin/test_demo_playthrough_gpu)
set(driver_settings
  -DCMAKE_BUILD_TYPE=Release -DQIRNO_SANITIZE=OFF
  -DQIRNO_BUILD_EXAMPLES=OFF -DQIRNO_BUILD_BENCH=OFF -DQIRNO_BUILD_CONVERTER_CAMPAIGN=OFF
  -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
if(CMAKE_CXX_COMPILER_LAUNCHER)
  list(APPEND driver_settings "-DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}"
       "-DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}")
endif()
# configured once; afterwards its own build notices a changed CMakeLists
add_custom_command(OUTPUT ${driver_tree}/CMakeCache.txt
  COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${driver_tree} -G ${CMAKE_GENERATOR} ${driver_settings}
  COMMENT "Configuring the playthrough's driver build"
  VERBATIM)
# always run: the inner build decides what is out of date
add_custom_target(playthrough_driver ALL
  COMMAND ${CMAKE_COMMAND} --build ${driver_tree} --target test_demo_playthrough_gpu
  DEPENDS ${driver_tree}/CMakeCache.txt
  COMMENT "Building the playthrough's driver tests without sanitizers"
  USES_TERMINAL
  VERBATIM)
