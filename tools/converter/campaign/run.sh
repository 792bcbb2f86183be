#!/usr/bin/env bash
# Runs the converter's mutation campaign over the model files of the
# assimp-testmodels package (bytes changed at random from a fixed seed),
# each converted through the library in the test build:
#   tools/converter/campaign/run.sh [build folder] [seed]
# The converter program's messages go to <build>/converter-campaign/messages.log,
# the table and the figures to the standard output.
set -euo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
build="${1:-$root/build/test}"
seed="${2:-23}"
work="$build/converter-campaign"
cmake --build "$build" --target qirno_converter_campaign
mkdir -p "$work"
# model files only: pictures, texts, shaders and the buffers and material
# libraries that models name come along as siblings
dpkg -L assimp-testmodels | while read -r f; do [ -f "$f" ] && echo "$f"; done |
  grep -viE '\.(png|jpe?g|tga|bmp|dds|gif|tif|txt|md|glsl|bin|mtl|license|html?|pdf|sh|py|xcf|psd)$' |
  grep -viE '/(readme|license|copying)[^/]*$' | sort > "$work/list"
export QIRNO_CONVERTER_TIME_LIMIT="${QIRNO_CONVERTER_TIME_LIMIT:-30}"
"$build/bin/qirno-converter-campaign" "$work/files" "$seed" < "$work/list" 2> "$work/messages.log"
