#!/usr/bin/env bash
# Sets up, builds and runs the main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
echo "built ${BUILD_DIR:-$root/build}/plugins/ShadeWeaverGL.so"
