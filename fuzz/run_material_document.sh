#!/usr/bin/env bash
# Fuzzes the material document reader for a bounded time (default 600
# seconds):
#   fuzz/run_material_document.sh [seconds]
# Builds with clang into build/fuzz-clang, starts from a few material documents and
# leaves any failing input in build/fuzz-clang/artifacts-material/.
set -euo pipefail
seconds="${1:-600}"
source "$(dirname "$0")/fuzz_build.sh"
fuzz_build fuzz_material_document
corpus="$build/corpus-material"
mkdir -p "$corpus" "$build/artifacts-material"
printf '%s' '{"Shaders":{"Forward":"QIRNO_SHADER_DEFAULT","Deferred":"QIRNO_SHADER_DEPTH"},"RenderQueue":"Sky"}' >"$corpus/shaders.json"
printf '%s' '{"BlendMode":1,"Culling":0,"ZWrite":false,"ZTest":1,"ZFunc":8,"AlphaTest":0.5,"AlphaBlend":true,"Mipmapping":2,"MipBias":-1,"MipFilter":1,"MipMin":0,"MipMax":4,"Anisotropy":8,"Filtering":0,"Repeat":true}' >"$corpus/state.json"
printf '%s' '{"BaseOpacityMultiplier":{"Red":10,"Green":20,"Blue":30,"Alpha":0.5},"TextureOffset":{"X":1,"Y":2},"TextureScale":{"X":3,"Y":4},"ShadowmapBias":0.01}' >"$corpus/base.json"
printf '%s' '{"BaseOpacity":null,"NormalRoughness":null,"MetallicAO":null,"OnApply":"f","__MaterialName":"QIRNO_MATERIAL_DEFAULT"}' >"$corpus/textures.json"
# material files: a name, the two images the target provides, keys over them
printf '%s' '{"__MaterialName":"QIRNO_MATERIAL_DEFAULT","__Textures":{"BaseOpacity":"./a.png","Emissive":{"Path":"./b.png"},"MetallicAO":"./a.png"},"Culling":1,"TextureScale":{"X":2,"Y":2}}' >"$corpus/file.json"
printf '%s' '{"__MaterialName":"QIRNO_MATERIAL_SKY","Shaders":{"Shadows":"QIRNO_SHADER_SKY"},"RenderQueue":"Default"}' >"$corpus/sky.json"
printf '%s\r\n%s' '{"__MaterialName":"QIRNO_MATERIAL_LIGHTMAP",' '"__Textures":{"BaseOpacity":{"Path":"./b.png","SHA1":"0"}}}' >"$corpus/lines.json"
"$build/bin/fuzz_material_document" "$corpus" -max_len=2048 -max_total_time="$seconds" \
  -artifact_prefix="$build/artifacts-material/"
