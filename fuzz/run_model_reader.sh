#!/usr/bin/env bash
# Fuzzes the model reader for a bounded time (default 600 seconds):
#   fuzz/run_model_reader.sh [seconds]
# Builds with clang into build/fuzz-clang (a tree of its own: a plain
# `cmake -B build` puts the fuzz folder's own build files in build/fuzz),
# starts from the model files of the tests, and leaves any failing input in
# build/fuzz-clang/artifacts/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_model_reader fuzz_model_seeds
mkdir -p "$build/corpus" "$build/artifacts"
"$build/bin/fuzz_model_seeds" "$build/corpus"
"$build/bin/fuzz_model_reader" "$build/corpus" -max_len=4096 -max_total_time="$seconds" \
  -artifact_prefix="$build/artifacts/"
