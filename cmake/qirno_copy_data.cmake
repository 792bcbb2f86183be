# Copies the data folder FROM to TO, only the files that changed, keeping
# their permissions (the converter's program must stay runnable). Nothing is
# done where both name the same folder.
foreach(var FROM TO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "qirno_copy_data: ${var} is not set")
  endif()
endforeach()
file(REAL_PATH "${FROM}" from)
if(EXISTS "${TO}")
  file(REAL_PATH "${TO}" to)
  if(from STREQUAL to)
    return()
  endif()
endif()
file(COPY "${from}/" DESTINATION "${TO}")
