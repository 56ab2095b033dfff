#!/usr/bin/env bash
# Renders the reference images that the pack's tests compare against
# (tests/pipeline/references/<Effect>.png), from examples/sample.png in a
# power-of-two texture, as the tests draw it. Run it on purpose, after
# changing an effect's shader, and look at the images before committing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
cd "$root"
for effect in SobelEdges BoxBlur Pixelate Keystone Mirror WaveWarp; do
  "$build/bin/ffgl-host" render "$build/plugins/$effect.so" --pot \
    --input examples/sample.png --output "tests/pipeline/references/$effect.png"
done
