#!/usr/bin/env bash
# Fuzzes the animation reader for a bounded time (default 600 seconds):
#   fuzz/run_animation_reader.sh [seconds]
# Builds with clang into build/fuzz, starts from the animation fixtures of the
# tests, and leaves any failing input in build/fuzz/artifacts/.
set -euo pipefail
seconds="${1:-600}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"
CXX=clang++ CC=clang cmake -S "$root" -B "$build" -G Ninja -DQIRNO_FUZZ=ON -DQIRNO_SANITIZE=ON \
  -DQIRNO_BUILD_TESTS=OFF -DQIRNO_BUILD_BENCH=OFF -DQIRNO_BUILD_EXAMPLES=OFF >/dev/null
ninja -C "$build" fuzz_animation_reader fuzz_animation_seeds
mkdir -p "$build/animation_corpus" "$build/artifacts"
"$build/bin/fuzz_animation_seeds" "$build/animation_corpus"
"$build/bin/fuzz_animation_reader" "$build/animation_corpus" -max_len=4096 -max_total_time="$seconds" \
  -artifact_prefix="$build/artifacts/"
