# Copies data/ into Data/ beside the programs. One copy command per file: a
# changed file is copied again on the next build, and a new file is picked up
# by the glob without configuring by hand. Programs that generate data write
# it into QIRNO_DATA_OUTPUT_DIR too.
#
# data/ is the library's, but for the folders of the parts that are built
# only on request: data/demo/ is the demo's and data/tests/ the tests', each
# copied by a target of its own, so that a project that takes the library in
# gets the library's data and no more.
set(QIRNO_DATA_OUTPUT_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Data)
set(qirno_data_parts demo tests)

# A target TARGET that copies the files below data/FOLDER ("" for the
# library's: all of data/ but the parts' folders) to the same place under
# Data/.
function(qirno_copy_data target folder)
  cmake_path(SET root NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../data")
  if(folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${root}/${folder}/*")
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${root}/*")
  endif()
  set(outputs "")
  foreach(src ${sources})
    file(RELATIVE_PATH rel ${root} ${src})
    string(REGEX MATCH "^[^/]+" top "${rel}")
    if(NOT folder AND top IN_LIST qirno_data_parts)
      continue()
    endif()
    set(dst ${QIRNO_DATA_OUTPUT_DIR}/${rel})
    add_custom_command(OUTPUT ${dst}
      COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst}
      DEPENDS ${src}
      COMMENT "Copying data/${rel}")
    list(APPEND outputs ${dst})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

qirno_copy_data(qirno_data "")
