# Writes the project README.md's "Drawing a model" describes into the folder
# README_PROJECT: its code block as main.cpp, and a CMakeLists.txt of the
# lines the section names before the README's own lines that take the tree
# in (with the tree at QIRNO for "path/to/qirno"). Taken from the text itself,
# so that the README cannot show a program that does not build. A file is
# rewritten only when it changes, so that a second build builds nothing.
foreach(var README README_PROJECT QIRNO)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "readme_sample_project: ${var} is not set")
  endif()
endforeach()

file(READ ${README} readme)

# The text of README from the line HEADING up to the next heading of any level.
function(readme_section heading out)
  string(FIND "${readme}" "\n${heading}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} has no section \"${heading}\"")
  endif()
  string(SUBSTRING "${readme}" ${at} -1 rest)
  string(LENGTH "\n${heading}\n" skip)
  string(SUBSTRING "${rest}" ${skip} -1 rest)
  string(FIND "${rest}" "\n#" end)
  string(SUBSTRING "${rest}" 0 ${end} section)
  set(${out} "${section}" PARENT_SCOPE)
endfunction()

# The first code block of SECTION (lines indented by four spaces, and the
# blank lines between them), without its indent.
function(first_code_block section out)
  string(REGEX MATCH "\n\n(    [^\n]*\n(\n*    [^\n]*\n)*)" block "${section}")
  if(NOT block)
    message(FATAL_ERROR "${README}: no code block in\n${section}")
  endif()
  string(REPLACE "\n    " "\n" code "\n${CMAKE_MATCH_1}")
  string(SUBSTRING "${code}" 1 -1 code)
  set(${out} "${code}" PARENT_SCOPE)
endfunction()

# Writes TEXT to PATH unless PATH holds it already.
function(write_if_changed path text)
  file(WRITE ${path}.new "${text}")
  file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
  file(REMOVE ${path}.new)
endfunction()

readme_section("### Drawing a model" drawing)
first_code_block("${drawing}" program)
# the project's own first lines, as the section names them
set(head "")
foreach(command cmake_minimum_required project)
  if(NOT drawing MATCHES "`(${command}\\([^`]*\\))`")
    message(FATAL_ERROR "${README}: \"Drawing a model\" names no ${command}(...)")
  endif()
  string(APPEND head "${CMAKE_MATCH_1}\n")
endforeach()

readme_section("## Use it in your project" use)
first_code_block("${use}" lines)
if(NOT lines MATCHES "path/to/qirno")
  message(FATAL_ERROR "${README}: the lines that take the tree in name no path/to/qirno:\n${lines}")
endif()
string(REPLACE "path/to/qirno" "${QIRNO}" lines "${lines}")

file(MAKE_DIRECTORY ${README_PROJECT})
write_if_changed(${README_PROJECT}/main.cpp "${program}")
write_if_changed(${README_PROJECT}/CMakeLists.txt "${head}${lines}")
