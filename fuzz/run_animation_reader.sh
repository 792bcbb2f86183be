#!/usr/bin/env bash
# Fuzzes the animation reader for a bounded time (default 600 seconds):
#   fuzz/run_animation_reader.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from the animation fixtures of the
# tests, and leaves any failing input in build/fuzz-clang/artifacts/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_animation_reader fuzz_animation_seeds
mkdir -p "$build/animation_corpus" "$build/artifacts"
"$build/bin/fuzz_animation_seeds" "$build/animation_corpus"
"$build/bin/fuzz_animation_reader" "$build/animation_corpus" -max_len=4096 -timeout=10 -max_total_time="$seconds" \
  -artifact_prefix="$build/artifacts/"
