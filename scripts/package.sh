#!/usr/bin/env bash
# Builds the Debian package, shadeweavergl_<version>_amd64.deb, from a Release
# tree in build-package/ (or $BUILD_DIR) with stripped binaries, and prints its
# path. "package.sh windows" makes the Windows zip of the same layout from a
# Release cross build in build-windows-package/ instead. BUILD_JOBS=N runs at most
# N compilers at once (default: one per core), as for scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = windows ]; then
  # A Release tree of its own; GLEW and Boost for Windows are taken from
  # build-windows/deps when scripts/test-windows.sh has built them there.
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    { echo "package: the mingw-w64 cross compiler is missing; run scripts/test-windows.sh, which installs it" >&2; exit 1; }
  build=${BUILD_DIR:-$root/build-windows-package}
  cmake -S "$root" -B "$build" --toolchain "$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DSHADEWEAVER_TESTS=OFF -DSHADEWEAVER_WINDOWS_DEPS="$root/build-windows/deps" >/dev/null
  cmake --build "$build" --parallel "${BUILD_JOBS:-$(nproc)}" >/dev/null
  rm -f "$build"/shadeweavergl-*-windows-x64.zip
  (cd "$build" && cpack -G ZIP >/dev/null)
  ls "$build"/shadeweavergl-*-windows-x64.zip
  exit 0
fi

"$root/scripts/setup.sh"
build=${BUILD_DIR:-$root/build-package}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHADEWEAVER_TESTS=OFF -DSHADEWEAVER_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "${BUILD_JOBS:-$(nproc)}" >/dev/null
rm -f "$build"/shadeweavergl_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/shadeweavergl_*.deb
