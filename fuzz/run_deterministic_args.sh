#!/usr/bin/env bash
# Fuzzes the deterministic mode's command-line options for a bounded time
# (default 600 seconds), an argument a line:
#   fuzz/run_deterministic_args.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from a few argument lists
# the script writes with the words of fuzz/deterministic_args.dict, and
# leaves any failing input in build/fuzz-clang/artifacts-deterministic-args/.
# The target works in a scratch folder of its own under the temporary folder.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_deterministic_args
corpus="$build/corpus-deterministic-args"
mkdir -p "$corpus" "$build/artifacts-deterministic-args"
printf -- '--deterministic\n--frames=300\n--step-us\n20000\n--seed=7\n--room=1\n--capture=0,299\n' > "$corpus/run.txt"
printf -- '--deterministic\n--size=640x480\n--out=shots\n--input=script.txt\n--sound-log=sounds.txt\n' > "$corpus/files.txt"
printf -- '--deterministic\n--frames=2\n--step-us=4611686018427387903\n' > "$corpus/long_step.txt"
printf -- '--frames=10\n' > "$corpus/no_switch.txt"
"$build/bin/fuzz_deterministic_args" "$corpus" -max_len=512 -max_total_time="$seconds" \
  -dict="$root/fuzz/deterministic_args.dict" -artifact_prefix="$build/artifacts-deterministic-args/"
