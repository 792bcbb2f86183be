#!/usr/bin/env bash
# Fuzzes the WAV reader of the sound assets for a bounded time (default 600
# seconds):
#   fuzz/run_wav_reader.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from a few small WAV files
# and leaves any failing input in build/fuzz-clang/artifacts-wav/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_wav_reader
corpus="$build/corpus-wav"
mkdir -p "$corpus" "$build/artifacts-wav"
python3 - "$corpus" <<'PY'
import struct, sys, wave
corpus = sys.argv[1]
for name, width, frames in [("s16.wav", 2, struct.pack("<4h", 0, 1000, -1000, 32767)),
                            ("u8.wav", 1, bytes([128, 0, 255]))]:
    with wave.open(f"{corpus}/{name}", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(width)
        w.setframerate(22050)
        w.writeframes(frames)
PY
"$build/bin/fuzz_wav_reader" "$corpus" -max_len=512 -max_total_time="$seconds" -artifact_prefix="$build/artifacts-wav/"
