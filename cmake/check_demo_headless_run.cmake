# Runs the demo as a user without a display does (QIRNO_HEADLESS=1 set by
# the test) and fails unless: a short run given by its options alone, with
# no --deterministic, writes its frame and its script into demo_frames/ and
# shows the library's start-up line (an INFO line), and no debug line; a
# run that fails says why and ends with 1; the line before the run names
# what chose it (QIRNO_HEADLESS=1 with a display, or a display that cannot
# be opened, named with the reason, which then runs as without one); with a
# display, the same options are refused before any work (on a virtual
# display from xvfb-run, where there is one).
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

run(0 ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${PROGRAM} --frames=1 --size=64x64)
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

# an X display where no server listens: no socket (a file, or a name in the
# abstract namespace) and no lock file of a server starting there
file(READ /proc/net/unix sockets)
set(number 77)
while(EXISTS /tmp/.X11-unix/X${number} OR EXISTS /tmp/.X${number}-lock OR sockets MATCHES "/tmp/.X11-unix/X${number}\n")
  math(EXPR number "${number} + 1")
endwhile()
set(refused ":${number}")

run(0 ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY DISPLAY=${refused} ${PROGRAM} --frames=1 --size=64x64 --out=chosen)
expect("QIRNO_HEADLESS=1: running the deterministic mode, frames go to ${WORK_DIR}/chosen/" "${out}" "output")

run(0 ${CMAKE_COMMAND} -E env --unset=QIRNO_HEADLESS --unset=WAYLAND_DISPLAY DISPLAY=${refused}
  ${PROGRAM} --frames=1 --size=64x64 --out=refused)
# one line: the display, SDL's reason, then the run
string(FIND "${out}" "display ${refused} cannot be opened (SDL: " at)
set(line "")
if(NOT at EQUAL -1)
  string(SUBSTRING "${out}" ${at} -1 line)
  string(FIND "${line}" "\n" end)
  string(SUBSTRING "${line}" 0 ${end} line)
endif()
string(FIND "${line}" "): running the deterministic mode, frames go to ${WORK_DIR}/refused/" reason_end)
if(at EQUAL -1 OR reason_end EQUAL -1)
  message(FATAL_ERROR "the demo on a display that cannot be opened does not name it and the reason in one line:\n${out}")
endif()
expect("wrote ${WORK_DIR}/refused/frame_00000.png" "${out}" "output")

execute_process(COMMAND xvfb-run -a true RESULT_VARIABLE xvfb OUTPUT_QUIET ERROR_QUIET)
if(xvfb EQUAL 0)
  run(2 ${CMAKE_COMMAND} -E env --unset=QIRNO_HEADLESS --unset=WAYLAND_DISPLAY xvfb-run -a ${PROGRAM} --frames=1 --out=shown)
  expect("--frames needs --deterministic" "${err}" "error output")
  if(EXISTS ${WORK_DIR}/shown)
    message(FATAL_ERROR "the demo refused and made its folder")
  endif()
else()
  message(STATUS "no virtual display (xvfb-run): the demo's refusal with a display is not tried")
endif()
