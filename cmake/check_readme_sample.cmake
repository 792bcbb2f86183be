# Runs the README's "Drawing a model" (PROGRAM, built by the consumer
# project's test) as a user runs it, without arguments, in an empty RUN_DIR
# and with no data folder named by hand, and checks the picture it writes
# there (PNG, a file name): 640 x 400, the clear colour in the corners and
# the octahedron, lit blue, in the middle. PYTHON reads the pixels.
cmake_policy(VERSION 3.25)
foreach(var PROGRAM RUN_DIR PNG PYTHON)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_readme_sample: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${RUN_DIR})
file(MAKE_DIRECTORY ${RUN_DIR})
unset(ENV{QIRNO_DATA_DIR})
execute_process(COMMAND ${PROGRAM} WORKING_DIRECTORY ${RUN_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
set(picture ${RUN_DIR}/${PNG})
if(NOT EXISTS ${picture})
  message(FATAL_ERROR "${PROGRAM} succeeded but wrote no ${picture}")
endif()

execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/png_pixels.py ${picture} 2,2 637,397 320,200
  RESULT_VARIABLE result OUTPUT_VARIABLE pixels ERROR_VARIABLE pixels)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${picture} cannot be read: ${pixels}")
endif()
string(REPLACE "\n" ";" lines "${pixels}")
list(GET lines 0 size)
if(NOT size STREQUAL "640 400")
  message(FATAL_ERROR "${picture} is ${size}, not 640 400")
endif()
# 0x30261e is red 0x1e, green 0x26, blue 0x30
foreach(corner 1 2)
  list(GET lines ${corner} line)
  if(NOT line MATCHES " (29|30|31) (37|38|39) (47|48|49)$")
    message(FATAL_ERROR "${picture}: a corner is not the clear colour 30 38 48: ${line}")
  endif()
endforeach()
list(GET lines 3 line)
string(REGEX MATCH " ([0-9]+) ([0-9]+) ([0-9]+)$" rgb "${line}")
if(NOT rgb OR CMAKE_MATCH_3 LESS 90 OR NOT CMAKE_MATCH_3 GREATER CMAKE_MATCH_1)
  message(FATAL_ERROR "${picture}: the middle is not the lit blue octahedron: ${line}")
endif()
message(STATUS "${picture}: ${pixels}")
