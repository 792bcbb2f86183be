# Runs the deterministic room example (PROGRAM) as a user would, with its
# picture in a folder of WORK_DIR and TMPDIR in another, and fails unless
#  - files of the user's there, named as the run's own scratch files might
#    be, are left as they were, nothing but the picture is added beside
#    them, and no scratch folder is left behind;
#  - a picture that turns into a folder while the program runs ends it with
#    a message naming the picture and exit 1, again leaving no scratch;
#  - a TMPDIR that is no folder ends it with a message and exit 1 (not an
#    abort) before anything is drawn or written.
foreach(var PROGRAM WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_deterministic_room_files: ${var} is not set")
  endif()
endforeach()
set(out ${WORK_DIR}/out)
set(tmp ${WORK_DIR}/tmp)
set(png ${out}/room.png)

function(fresh_folders)
  file(REMOVE_RECURSE ${out} ${tmp})
  file(MAKE_DIRECTORY ${out} ${tmp})
endfunction()

function(expect_no_scratch)
  file(GLOB left ${tmp}/*)
  if(left)
    message(FATAL_ERROR "${PROGRAM} left scratch files behind: ${left}")
  endif()
endfunction()

# the user's files beside the picture
fresh_folders()
set(user_files frame_00119.png deterministic_room_input.txt input.txt)
foreach(name ${user_files})
  file(WRITE ${out}/${name} "the user's ${name}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${tmp} ${PROGRAM} ${png}
  RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said TIMEOUT 600)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ${png} failed: ${result}\n${said}")
endif()
foreach(name ${user_files})
  if(NOT EXISTS ${out}/${name})
    message(FATAL_ERROR "${PROGRAM} removed the user's ${name}")
  endif()
  file(READ ${out}/${name} content)
  if(NOT content STREQUAL "the user's ${name}")
    message(FATAL_ERROR "${PROGRAM} overwrote the user's ${name}")
  endif()
endforeach()
file(GLOB beside RELATIVE ${out} ${out}/* ${out}/.*)
list(SORT beside)
set(expected ${user_files} room.png)
list(SORT expected)
if(NOT beside STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} left ${beside} beside the picture, not ${expected}")
endif()
file(READ ${png} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${png} is not a PNG (starts with ${signature})")
endif()
expect_no_scratch()

# The picture made a folder once the run has begun, which its first scratch
# file tells (in a folder of its own, or beside the picture). A run that ends
# before the folder is made tells nothing, and goes again.
set(watch [=[
TMPDIR="$3" "$1" "$2" & pid=$!
while kill -0 $pid 2>/dev/null && [ -z "$(ls -A "$3")" ] && [ ! -e "$4" ]; do sleep 0.01; done
made=0
mkdir "$2" 2>/dev/null && touch "$2/keep" && made=1
wait $pid
echo "exit $? made $made"
]=])
foreach(attempt RANGE 1 5)
  fresh_folders()
  execute_process(COMMAND sh -c "${watch}" watch ${PROGRAM} ${png} ${tmp} ${out}/deterministic_room_input.txt
    OUTPUT_VARIABLE said ERROR_VARIABLE said TIMEOUT 600)
  if(said MATCHES "exit ([0-9]+) made 1")
    set(status ${CMAKE_MATCH_1})
    break()
  endif()
  unset(status)
endforeach()
if(NOT DEFINED status)
  message(FATAL_ERROR "${PROGRAM} ended each time before its picture could be made a folder:\n${said}")
endif()
if(NOT status EQUAL 1)
  message(FATAL_ERROR "${PROGRAM} ended with exit ${status}, not 1, when its picture became a folder:\n${said}")
endif()
string(FIND "${said}" "example_deterministic_room: " prefix)
string(FIND "${said}" "${png}" named)
if(prefix EQUAL -1 OR named EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} did not say that it could not write ${png}:\n${said}")
endif()
expect_no_scratch()
file(GLOB inside RELATIVE ${png} ${png}/* ${png}/.*)
if(NOT inside STREQUAL "keep")
  message(FATAL_ERROR "${PROGRAM} put ${inside} into the folder at its picture's path")
endif()

# no temporary folder to make the scratch folder in
fresh_folders()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK_DIR}/none ${PROGRAM} ${png}
  RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said TIMEOUT 600)
if(NOT result EQUAL 1 OR NOT said MATCHES "^example_deterministic_room: [^\n]*temp")
  message(FATAL_ERROR "${PROGRAM} with no temporary folder: exit ${result}, not 1 with a message:\n${said}")
endif()
file(GLOB beside ${out}/*)
if(beside)
  message(FATAL_ERROR "${PROGRAM} with no temporary folder wrote ${beside}")
endif()
message(STATUS "${PROGRAM}: no scratch beside the picture or left behind")
