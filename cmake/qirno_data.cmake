# Copies data/ into Data/ beside the programs. One copy command per file: a
# changed file is copied again on the next build, and a new file is picked up
# by the glob without configuring by hand. Programs that generate data write
# it into QIRNO_DATA_OUTPUT_DIR too.
set(QIRNO_DATA_OUTPUT_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Data)
file(GLOB_RECURSE qirno_data_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/*")
set(qirno_data_outputs "")
foreach(src ${qirno_data_sources})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/data ${src})
  set(dst ${QIRNO_DATA_OUTPUT_DIR}/${rel})
  add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${dst}
    DEPENDS ${src}
    COMMENT "Copying data/${rel}")
  list(APPEND qirno_data_outputs ${dst})
endforeach()
add_custom_target(qirno_data ALL DEPENDS ${qirno_data_outputs})
