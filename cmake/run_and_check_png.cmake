# Runs PROGRAM with the path PNG as its argument, in RUN_DIR, and fails unless
# it succeeds and leaves a non-empty PNG there. A picture left by an earlier
# run must not pass for this one, so it goes first.
foreach(var PROGRAM RUN_DIR PNG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_and_check_png: ${var} is not set")
  endif()
endforeach()

file(REMOVE ${PNG})
file(MAKE_DIRECTORY ${RUN_DIR})
execute_process(COMMAND ${PROGRAM} ${PNG}
  WORKING_DIRECTORY ${RUN_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${result}")
endif()
if(NOT EXISTS ${PNG})
  message(FATAL_ERROR "${PROGRAM} succeeded but wrote no ${PNG}")
endif()
file(SIZE ${PNG} size)
if(size EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} wrote an empty ${PNG}")
endif()
# the file starts with the PNG signature, not just any bytes
file(READ ${PNG} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${PNG} is not a PNG (starts with ${signature})")
endif()
message(STATUS "${PNG}: ${size} bytes")
