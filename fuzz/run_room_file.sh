#!/usr/bin/env bash
# Fuzzes the room file reader for a bounded time (default 600 seconds):
#   fuzz/run_room_file.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from the rooms in
# fuzz/room_seeds/ with the words of fuzz/room.dict and leaves any failing
# input in build/fuzz-clang/artifacts-room/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_room_file
corpus="$build/corpus-room"
mkdir -p "$corpus" "$build/artifacts-room"
cp "$root"/fuzz/room_seeds/*.json "$corpus/"
"$build/bin/fuzz_room_file" "$corpus" -max_len=4096 -max_total_time="$seconds" \
  -dict="$root/fuzz/room.dict" -artifact_prefix="$build/artifacts-room/"
