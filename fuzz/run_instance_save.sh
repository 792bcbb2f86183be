#!/usr/bin/env bash
# Fuzzes the instance save reader for a bounded time (default 600 seconds):
#   fuzz/run_instance_save.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from the blocks the target
# writes of the tests' small world and leaves any failing input in
# build/fuzz-clang/artifacts-save/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_instance_save
corpus="$build/corpus-save"
mkdir -p "$corpus" "$build/artifacts-save"
QIRNO_SAVE_SEEDS="$corpus" "$build/bin/fuzz_instance_save"
dict="$build/instance_save.dict"
: >"$dict"
for word in OCrate OBarrel OSmallBarrel ORock OGadget rmSave rmSpare Instances Back mass label locked spin \
  Bool Color GMFont GMObject GMPath GMRoom GMScript GMShader GMSound GMSprite GMTileSet GMTimeline Matrix Path \
  Quaternion Real RealArray String Vec2 Vec3 Vec4 fontMain soundAlt spriteMain x depth; do
  printf '"%s\\x00"\n' "$word" >>"$dict"
done
"$build/bin/fuzz_instance_save" "$corpus" -dict="$dict" -max_len=4096 -max_total_time="$seconds" \
  -artifact_prefix="$build/artifacts-save/"
