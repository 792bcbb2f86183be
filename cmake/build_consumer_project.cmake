# Builds the consumer example (SOURCE) in a tree of its own (BUILD), the way
# another project takes the library in, and checks what a user would see:
# only the library, its data and the converter are built, without a compiler
# warning; the program finds its data beside it, and no data of the demo's or
# the tests'; it draws a converted model into PICTURE. The project of the
# README's "Drawing a model", cut from README, is built in the same tree
# (README_PROJECT) as the program viewer, which another test runs. The tree
# is kept between runs, so a second run builds only what changed.
foreach(var SOURCE BUILD QIRNO PICTURE README README_PROJECT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build_consumer_project: ${var} is not set")
  endif()
endforeach()

# the README's project, as the README has it now
include(${CMAKE_CURRENT_LIST_DIR}/readme_sample_project.cmake)
# the compiler of the tree that runs the test, and its compiler cache if any
set(settings -DCMAKE_BUILD_TYPE=Release -DQIRNO_SOURCE_DIR=${QIRNO} -DQIRNO_README_PROJECT=${README_PROJECT})
if(COMPILER)
  list(APPEND settings -DCMAKE_CXX_COMPILER=${COMPILER})
endif()
if(LAUNCHER)
  list(APPEND settings "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}" "-DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja ${settings}
  RESULT_VARIABLE result OUTPUT_VARIABLE configured ERROR_VARIABLE configured)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the consumer project failed:\n${configured}")
endif()

# the data beside the programs is brought anew by every build: a file left
# by an older build must not pass for one of this build's
set(program_folders ${BUILD} ${BUILD}/readme_sample)
foreach(folder ${program_folders})
  file(REMOVE_RECURSE ${folder}/Data)
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}
  RESULT_VARIABLE result OUTPUT_VARIABLE built ERROR_VARIABLE built)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building the consumer project failed:\n${built}")
endif()
string(REGEX MATCHALL "[^\n]*warning:[^\n]*" warnings "${built}")
if(warnings)
  list(JOIN warnings "\n" warnings)
  message(FATAL_ERROR "the library's build warns in the consumer project:\n${warnings}")
endif()

# what the build knows: the library's targets and the user's program, no more
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} -- -t targets all
  RESULT_VARIABLE result OUTPUT_VARIABLE targets ERROR_VARIABLE targets)
foreach(unwanted demo qirno_demo character_assets demo_props qirno_converter_campaign example_hello
                 fuzz_asset_manifest_replay gtest bench_math)
  if(targets MATCHES "(^|\n)${unwanted}:")
    message(FATAL_ERROR "the consumer project builds ${unwanted}, which it did not ask for")
  endif()
endforeach()
foreach(wanted model_viewer viewer qirno gm_engine qirno_converter)
  if(NOT targets MATCHES "(^|\n)${wanted}:")
    message(FATAL_ERROR "the consumer project has no target ${wanted}")
  endif()
endforeach()

# the library's data and no other part's: the build makes none of the
# demo's or the tests' files (asked of the build, not of the folders, where
# an older build may have left some), and the data folder's own manifest
# beside the programs lists no asset
string(REGEX MATCHALL "[^\n]*/Data/(demo|tests|sounds)/[^\n]*|[^\n]*/Data/shaders/zombie_depth.fsh[^\n]*" foreign
       "${targets}")
if(foreign)
  list(JOIN foreign "\n" foreign)
  message(FATAL_ERROR "the consumer project's build makes data that is not the library's:\n${foreign}")
endif()
foreach(folder ${program_folders})
  foreach(needed Data/shaders Data/QIRNO/libQIRNO.so Data/QIRNO/qirno-convert Data/QIRNO/Samples/octahedron.gltf)
    if(NOT EXISTS ${folder}/${needed})
      message(FATAL_ERROR "the build left no ${folder}/${needed} beside the program")
    endif()
  endforeach()
  file(READ ${folder}/Data/assets.json manifest)
  if(manifest MATCHES "\"kind\"")
    message(FATAL_ERROR "${folder}/Data/assets.json lists assets, where the library has none:\n${manifest}")
  endif()
endforeach()

# the program, run from another folder, finds the data beside itself
set(program ${BUILD}/model_viewer)
# headless, from another folder, with no data folder named by hand
set(ENV{QIRNO_HEADLESS} 1)
unset(ENV{QIRNO_DATA_DIR})
set(PNG ${PICTURE})
get_filename_component(RUN_DIR ${PICTURE} DIRECTORY)
set(PROGRAM ${program})
include(${CMAKE_CURRENT_LIST_DIR}/run_and_check_png.cmake)
