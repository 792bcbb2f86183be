# Compile options shared by every target of the project.
add_library(qirno_options INTERFACE)
# Reals must round exactly as written: no fused multiply-add, no fast-math.
# These reach every program that links the library, whose headers hold
# inline maths.
target_compile_options(qirno_options INTERFACE -ffp-contract=off -fno-fast-math)
# float-cast-overflow is not part of GCC's `undefined` group: a real cast to an
# integer it cannot hold is undefined behaviour all the same.
if(QIRNO_SANITIZE)
  target_compile_options(qirno_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow
    -fno-omit-frame-pointer)
  target_link_options(qirno_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()

# Adds every .cpp below DIR (recursively) to TARGET. Each subsystem folder owns
# its files; listing them by glob keeps folders from editing a shared list.
function(qirno_add_sources target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  target_sources(${target} PRIVATE ${sources})
endfunction()

# The environment of a test that runs one of the tree's programs on an OpenGL
# context, into the variable OUT: headless, and under the sanitizers without
# leak checking. The driver unloads its libraries when the context ends, and
# LeakSanitizer then cannot name the module behind the driver's own leaks, so
# the driver suppressions miss; the GPU test suites keep the driver loaded and
# check the same engine paths for leaks.
function(qirno_gpu_program_test_environment out)
  set(environment QIRNO_HEADLESS=1)
  if(QIRNO_SANITIZE)
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()
