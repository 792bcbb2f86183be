#!/usr/bin/env bash
# Fuzzes the converter library for a bounded time (default 600 seconds):
#   fuzz/run_converter.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from the glTF texts in
# fuzz/converter_seeds and the OBJ texts in fuzz/obj_seeds, keeps the inputs
# that crashed or hung the converter program in
# build/fuzz-clang/converter-child-crashes/ and leaves any failing input in
# build/fuzz-clang/artifacts/converter-*.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_converter qirno_converter
mkdir -p "$build/converter_corpus" "$build/converter-child-crashes"
cp "$root"/fuzz/converter_seeds/* "$root"/fuzz/obj_seeds/*.obj "$build/converter_corpus/"
# the program's messages would drown the fuzzer's; the counts of every
# status come on the standard output at the end
QIRNO_FUZZ_CHILD_CRASHES="$build/converter-child-crashes" \
  "$build/bin/fuzz_converter" "$build/converter_corpus" -max_len=4096 -max_total_time="$seconds" \
  -timeout=60 -close_fd_mask=2 -dict="$root/fuzz/converter.dict" -artifact_prefix="$build/artifacts/converter-"
