# Sourced by the fuzz/run_*.sh scripts: configures the clang fuzz build in
# build/fuzz-clang (a tree of its own: a plain `cmake -B build` puts the fuzz
# folder's own build files in build/fuzz) and builds the targets named.
# Sets `root` and `build`.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz-clang"

fuzz_build() {
  CXX=clang++ CC=clang cmake -S "$root" -B "$build" -G Ninja -DQIRNO_FUZZ=ON -DQIRNO_SANITIZE=ON \
    -DQIRNO_BUILD_TESTS=OFF -DQIRNO_BUILD_BENCH=OFF -DQIRNO_BUILD_EXAMPLES=OFF >/dev/null
  ninja -C "$build" ${CMAKE_BUILD_PARALLEL_LEVEL:+-j "$CMAKE_BUILD_PARALLEL_LEVEL"} "$@"
  mkdir -p "$build/artifacts"
}
