# What a program that links the library needs when it runs: the data folder
# beside it, with the converter library and its program inside.
#
# Every program of this tree lands in the one output folder that holds the
# data. A project that takes this tree in through add_subdirectory may put
# its programs anywhere (by default each in its own build folder), so once
# the whole project is configured every program outside this tree that links
# the library gets a step that brings the data beside it.

# the library's data, complete: the copied files, the gizmo's handles and
# the converter with its program
add_custom_target(qirno_runtime_data)
add_dependencies(qirno_runtime_data qirno_data qirno_gizmo_data qirno_converter)

# Whether TARGET links one of the library's targets, directly or through
# libraries of the project; the answer goes into the variable OUT.
function(qirno_links_library target out)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "qirno" OR current STREQUAL "gm_engine" OR current STREQUAL "qirno_demo")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      # $<LINK_ONLY:x> and other wrappers name their target last
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" link "${link}")
      list(APPEND pending ${link})
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Brings the library's data beside TARGET's program at every build of it,
# copying only what changed. Called for every program found below; a
# project may call it for a program it makes in its own way.
function(qirno_add_runtime_data target)
  get_property(from GLOBAL PROPERTY QIRNO_DATA_OUTPUT_DIR)
  add_custom_target(${target}_qirno_data
    COMMAND ${CMAKE_COMMAND} -DFROM=${from} -DTO=$<TARGET_FILE_DIR:${target}>/Data
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/qirno_copy_data.cmake
    COMMENT "Bringing the QIRNO data beside ${target}"
    VERBATIM)
  add_dependencies(${target}_qirno_data qirno_runtime_data)
  add_dependencies(${target} ${target}_qirno_data)
endfunction()

# Every executable defined below DIRECTORY, in the variable OUT.
function(qirno_executables_below directory out)
  set(found "")
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(child ${children})
    qirno_executables_below(${child} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(qirno_give_programs_their_data)
  # ours are those configured into this tree's build folder
  get_property(tree GLOBAL PROPERTY QIRNO_BINARY_DIR)
  qirno_executables_below(${CMAKE_SOURCE_DIR} programs)
  foreach(program ${programs})
    # the programs that make the data cannot wait for it
    if(program STREQUAL "qirno_converter_child" OR program STREQUAL "qirno_gizmo_assets")
      continue()
    endif()
    get_target_property(folder ${program} BINARY_DIR)
    qirno_links_library(${program} links)
    if(NOT links)
      continue()
    endif()
    cmake_path(IS_PREFIX tree "${folder}" NORMALIZE inside)
    if(inside)
      # ours run beside the data already; they only wait for all of it
      add_dependencies(${program} qirno_runtime_data)
    else()
      qirno_add_runtime_data(${program})
    endif()
  endforeach()
endfunction()

set_property(GLOBAL PROPERTY QIRNO_BINARY_DIR ${PROJECT_BINARY_DIR})
set_property(GLOBAL PROPERTY QIRNO_DATA_OUTPUT_DIR ${QIRNO_DATA_OUTPUT_DIR})
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qirno_give_programs_their_data)
