# Each program of the tree tried as a user tries it first: --help, -h,
# --version, an unknown option, and the values it must refuse before any
# work (cmake/check_command_line.cmake). Label "command_line".
function(qirno_command_line_test target)
  cmake_parse_arguments(arg "" "" "OPTIONS;REFUSE" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  list(JOIN arg_REFUSE "^^" refuse)
  add_test(NAME command_line.${target}
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:${target}>
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/command_lines/${target}
      "-DOPTIONS=${arg_OPTIONS}"
      "-DREFUSE=${refuse}"
      -P ${PROJECT_SOURCE_DIR}/cmake/check_command_line.cmake)
  set_tests_properties(command_line.${target} PROPERTIES
    LABELS command_line
    ENVIRONMENT "QIRNO_HEADLESS=1")
endfunction()

# the help shows the run a user gets without a display (as these tests run)
qirno_command_line_test(demo
  OPTIONS --deterministic[=0|1] --frames=N --capture --size=WxH --out=DIR --sound-log 8388608
          "headless: frames to run (90)" "(1280x720)" "(demo_frames)" "(5 and the last)"
          "0 RmStart, 1 RmDemo or 2 RmGameOver"
  REFUSE "--frame=|--deterministic=>unknown option \"--frame=\""
         "--deterministic=yes=>\"--deterministic=yes\" is not 0 or 1"
         "--deterministic=1|--frames=0=>\"--frames=0\" is not a whole number"
         "--verbose|--frames=0=>unknown option \"--verbose\""
         "--output=shots=>unknown option \"--output=shots\""
         "--room=3=>\"--room=3\" is not one of the rooms: 0 RmStart, 1 RmDemo or 2 RmGameOver"
         "--deterministic|--size=0x0=>\"--size=0x0\""
         "--deterministic|--size=16384x16384=>\"--size=16384x16384\" has 268435456 pixels"
         "--deterministic|--out=/proc/shots=>\"--out=/proc/shots\" cannot be made"
         "--deterministic|--frames=3|--capture=3=>\"--capture=3\" names frame 3")
# The demo's headless run as a user starts it: its options taken without
# --deterministic, the library's start-up line shown, a failure said.
if(TARGET demo)
  add_test(NAME command_line.demo_headless_run
    COMMAND ${CMAKE_COMMAND}
      -DPROGRAM=$<TARGET_FILE:demo>
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/command_lines/demo_headless_run
      -P ${PROJECT_SOURCE_DIR}/cmake/check_demo_headless_run.cmake)
  qirno_gpu_program_test_environment(environment)
  set_tests_properties(command_line.demo_headless_run PROPERTIES
    LABELS "command_line;gpu"
    ENVIRONMENT "${environment}")
endif()
qirno_command_line_test(qirno_converter_child
  OPTIONS --disable-bone[=0|1] --sampling-rate=N "animations, 1 to 1000 (30)" --optimize-animations=V "(on)"
          "<input> <output>"
  REFUSE "in.fbx=>needs an input and an output path"
         "--sampling-rate=fast|in.fbx|out.qirno=>\"--sampling-rate=fast\" is not a whole number from 1 to 1000"
         "--sampling-rate=0|in.fbx|out.qirno=>\"--sampling-rate=0\" is not a whole number from 1 to 1000"
         "--sampling-rate=2.5|in.fbx|out.qirno=>\"--sampling-rate=2.5\" is not a whole number from 1 to 1000"
         "--optimize-animations=3|in.fbx|out.qirno=>\"--optimize-animations=3\" is not a number from 0 to 2"
         "--flip-normal=on|in.fbx|out.qirno=>\"--flip-normal=on\" is not 0 or 1"
         "--flip-normal=2|in.fbx|out.qirno=>\"--flip-normal=2\" is not 0 or 1"
         "--flip-normal|in.fbx=>but was given 1 path(s)"
         "a|b|c=>\"c\" is one too many")
foreach(example hello sample_scene material_grid deterministic_room umbrella_batch particle_effects
        character_contact_sheet)
  set(options)
  set(refuse)
  if(NOT example STREQUAL "hello")
    set(refuse "/nonexistent/dir/x.png=>\"/nonexistent/dir/x.png\" cannot be written"
               "x.jpg=>\"x.jpg\" is not a file name ending in .png"
               "a.png|b.png=>\"b.png\" is one too many")
  endif()
  # its help shows the run it plays without options, its one room no
  # --room, and its refusals are signed and said as every program's
  if(example STREQUAL "deterministic_room")
    list(APPEND options "frames to run (120)" "the random seed, 0 to 4294967295 (5)" "frames to write as PNG (the last)")
    list(APPEND refuse "--deterministic|--room=7=>unknown option \"--room=7\""
                       "--deterministic|--frames=0=>example_deterministic_room: \"--frames=0\""
                       "--deterministic|--frames=0=>Try 'example_deterministic_room --help' for its options."
                       "--deterministic|x.png=>example_deterministic_room: OUT.png is not taken with --deterministic")
  endif()
  qirno_command_line_test(example_${example} OPTIONS ${options} REFUSE ${refuse})
endforeach()
