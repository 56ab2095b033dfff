#!/usr/bin/env bash
# Builds the Debian package, shadeweavergl_<version>_amd64.deb, from a Release
# tree in build-package/ (or $BUILD_DIR) with stripped binaries, and prints its
# path. "package.sh windows" makes the Windows zip of the same layout from
# build-windows/ instead (scripts/test-windows.sh sets that tree up).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = windows ]; then
  build=$root/build-windows
  [ -f "$build/CMakeCache.txt" ] || { echo "package: no $build; run scripts/test-windows.sh first" >&2; exit 1; }
  cmake --build "$build" --parallel "$(nproc)" >/dev/null
  (cd "$build" && cpack -G ZIP >/dev/null)
  ls "$build"/shadeweavergl-*-windows-x64.zip
  exit 0
fi

"$root/scripts/setup.sh"
build=${BUILD_DIR:-$root/build-package}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHADEWEAVER_TESTS=OFF -DSHADEWEAVER_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
rm -f "$build"/shadeweavergl_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/shadeweavergl_*.deb
