#!/usr/bin/env bash
# Fuzzes the deterministic mode's command-line options for a bounded time
# (default 600 seconds), an argument a line:
#   fuzz/run_deterministic_args.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from the argument lists in
# fuzz/deterministic_args_seeds/ with the words of fuzz/deterministic_args.dict, and
# leaves any failing input in build/fuzz-clang/artifacts-deterministic-args/.
# The target works in a scratch folder of its own under the temporary folder.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_deterministic_args
corpus="$build/corpus-deterministic-args"
mkdir -p "$corpus" "$build/artifacts-deterministic-args"
cp "$root"/fuzz/deterministic_args_seeds/*.txt "$corpus/"
"$build/bin/fuzz_deterministic_args" "$corpus" -max_len=512 -max_total_time="$seconds" \
  -dict="$root/fuzz/deterministic_args.dict" -artifact_prefix="$build/artifacts-deterministic-args/"
