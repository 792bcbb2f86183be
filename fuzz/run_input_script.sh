#!/usr/bin/env bash
# Fuzzes the deterministic mode's input-script reader for a bounded time
# (default 600 seconds):
#   fuzz/run_input_script.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from a few small scripts
# and leaves any failing input in build/fuzz-clang/artifacts-script/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_input_script
corpus="$build/corpus-script"
mkdir -p "$corpus" "$build/artifacts-script"
printf '# walk right\n0  -        -     160,120\n10 D,shift  left  170,118\n40 -        -     -\n' > "$corpus/walk.txt"
printf '0 A,7,space,f12,200 right,middle,side2 -1.5,3e2\n' > "$corpus/names.txt"
"$build/bin/fuzz_input_script" "$corpus" -max_len=512 -max_total_time="$seconds" -artifact_prefix="$build/artifacts-script/"
