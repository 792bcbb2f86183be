# Runs the demo as a user without a display does (QIRNO_HEADLESS=1 set by
# the test) and fails unless: a short run given by its options alone, with
# no --deterministic, writes its frame and its script into demo_frames/ and
# shows the library's start-up line (an INFO line), and no debug line; a run that fails says why and ends with 1; with a display, the
# same options are refused before any work.
foreach(var PROGRAM WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_demo_headless_run: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# runs the command in WORK_DIR; fails unless it ends with `code`
function(run code)
  execute_process(COMMAND ${ARGN}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  if(NOT result STREQUAL "${code}")
    message(FATAL_ERROR "${ARGN}: exit ${result}, not ${code}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text in what)
  string(FIND "${in}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the demo's ${what} does not say \"${text}\":\n${in}")
  endif()
endfunction()

run(0 ${PROGRAM} --frames=1 --size=64x64)
expect("no display: running the deterministic mode, frames go to ${WORK_DIR}/demo_frames/" "${out}" "output")
expect("wrote ${WORK_DIR}/demo_frames/frame_00000.png" "${out}" "output")
expect("[INFO] QIRNO: Vertex texture fetching " "${err}" "error output")
string(FIND "${err}" "][DEBUG] " at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the demo shows a debug line:\n${err}")
endif()
foreach(file frame_00000.png input.txt)
  if(NOT EXISTS ${WORK_DIR}/demo_frames/${file})
    message(FATAL_ERROR "the demo's run left no demo_frames/${file}")
  endif()
endforeach()

file(WRITE ${WORK_DIR}/broken.txt "0 W - nowhere\n")
run(1 ${PROGRAM} --frames=1 --size=64x64 --out=broken --input=broken.txt)
expect("demo: " "${err}" "error output")
expect("broken.txt" "${err}" "error output")
if(out MATCHES "wrote")
  message(FATAL_ERROR "the demo failed and said it wrote:\n${out}")
endif()

run(2 ${CMAKE_COMMAND} -E env --unset=QIRNO_HEADLESS DISPLAY=qirno-test:0 ${PROGRAM} --frames=1 --out=shown)
expect("--frames needs --deterministic" "${err}" "error output")
if(EXISTS ${WORK_DIR}/shown)
  message(FATAL_ERROR "the demo refused and made its folder")
endif()
