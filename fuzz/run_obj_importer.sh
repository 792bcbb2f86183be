#!/usr/bin/env bash
# Fuzzes the OBJ importer for a bounded time (default 600 seconds):
#   fuzz/run_obj_importer.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from the OBJ texts in
# fuzz/obj_seeds and leaves any failing input in build/fuzz-clang/artifacts/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_obj_importer
mkdir -p "$build/obj_corpus" "$build/artifacts"
cp "$root"/fuzz/obj_seeds/*.obj "$build/obj_corpus/"
"$build/bin/fuzz_obj_importer" "$build/obj_corpus" -max_len=2048 -max_total_time="$seconds" \
  -dict="$root/fuzz/obj.dict" -artifact_prefix="$build/artifacts/obj-"
