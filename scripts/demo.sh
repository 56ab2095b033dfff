#!/usr/bin/env bash
# Sets up, builds, then renders the bundled sample image through every effect
# of the example pack with the headless host, into out/<Effect>.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}

# Each plugin reads ./shaders/<its name>.ini, and the INI names its shader
# files relative to the current directory too.
cd "$root"
mkdir -p out
for ini in shaders/*.ini; do
  effect=$(basename "$ini" .ini)
  "$build/bin/ffgl-host" render "$build/plugins/$effect.so" \
    --input examples/sample.png --output "out/$effect.png"
done
echo "demo: wrote out/*.png; for example out/SobelEdges.png from examples/sample.png"
