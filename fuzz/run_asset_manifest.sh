#!/usr/bin/env bash
# Fuzzes the asset manifest reader for a bounded time (default 600 seconds):
#   fuzz/run_asset_manifest.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from the manifests in
# fuzz/manifest_seeds/ with the words of fuzz/manifest.dict and leaves any
# failing input in build/fuzz-clang/artifacts-manifest/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_asset_manifest
corpus="$build/corpus-manifest"
mkdir -p "$corpus" "$build/artifacts-manifest"
cp "$root"/fuzz/manifest_seeds/*.json "$corpus/"
"$build/bin/fuzz_asset_manifest" "$corpus" -max_len=2048 -max_total_time="$seconds" \
  -dict="$root/fuzz/manifest.dict" -artifact_prefix="$build/artifacts-manifest/"
