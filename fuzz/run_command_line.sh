#!/usr/bin/env bash
# Fuzzes the programs' shared command-line reader for a bounded time
# (default 600 seconds), an argument a line:
#   fuzz/run_command_line.sh [seconds]
# Builds with clang into build/fuzz-clang and leaves any failing input in
# build/fuzz-clang/artifacts-command-line/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_command_line
corpus="$build/corpus-command-line"
mkdir -p "$corpus" "$build/artifacts-command-line"
printf -- '--frames\n60\n--size=320x240\n--deterministic\nshot.png\n' > "$corpus/values.txt"
printf -- '--out=x\n--\n--deterministic=0\n-\n' > "$corpus/operands.txt"
printf -- '--help\n' > "$corpus/help.txt"
printf -- '--flip\nin.obj\n--flip=0\nout\n' > "$corpus/valued-switch.txt"
"$build/bin/fuzz_command_line" "$corpus" -max_len=256 -max_total_time="$seconds" -artifact_prefix="$build/artifacts-command-line/"
