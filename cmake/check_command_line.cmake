# Runs PROGRAM as a user would try it first and fails unless it reads its
# command line as GNU tools do: --help and -h print the usage (with every
# name in OPTIONS) and end with 0, --version prints the version, an unknown
# option is refused by name with exit code 2, as every refusal of a command
# line ends (gm::command_line_refused). REFUSE holds more
# command lines to refuse, "^^" between them and "|" between the arguments
# of one, each with the text its refusal must say after a "=>". Nothing
# that runs may leave a file in WORK_DIR, or say "wrote" when it refuses.
foreach(var PROGRAM WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_command_line: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(run expect_ok quote)
  execute_process(COMMAND ${PROGRAM} ${ARGN}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  if(expect_ok AND NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN}: exit ${result}, not 0\n${out}${err}")
  endif()
  if(NOT expect_ok AND NOT result STREQUAL "2")
    message(FATAL_ERROR "${PROGRAM} ${ARGN}: exit ${result}, not a refusal (2)\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${quote}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} does not say \"${quote}\":\n${out}${err}")
  endif()
  if(NOT expect_ok AND out MATCHES "wrote")
    message(FATAL_ERROR "${PROGRAM} ${ARGN} refused and said it wrote:\n${out}")
  endif()
  set(said "${out}" PARENT_SCOPE)
endfunction()

run(ON "usage:" --help)
foreach(option ${OPTIONS} -h --help --version)
  string(FIND "${said}" "${option}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} --help does not list ${option}:\n${said}")
  endif()
endforeach()
run(ON "usage:" -h)
run(ON "(QIRNO)" --version)
run(OFF "unknown option \"--bogus\"" --bogus)
string(REPLACE "^^" ";" refusals "${REFUSE}")
foreach(line IN LISTS refusals)
  string(REPLACE "=>" ";" parts "${line}")
  list(GET parts 0 arguments)
  list(GET parts 1 quote)
  string(REPLACE "|" ";" arguments "${arguments}")
  run(OFF "${quote}" ${arguments})
endforeach()
file(GLOB left ${WORK_DIR}/*)
if(left)
  message(FATAL_ERROR "${PROGRAM} left ${left} after refusing")
endif()
