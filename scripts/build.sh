#!/usr/bin/env bash
# Sets up the machine, then configures and builds the project into build/ (or $BUILD_DIR):
#
#   scripts/build.sh [CMAKE_ARGS...]            the plugin, the example pack's copies and ffgl-host
#   scripts/build.sh --tests [CMAKE_ARGS...]    also every test, fuzz corpus replay and benchmark
#
# Each installs only the packages it needs (scripts/setup.sh). BUILD_JOBS=N runs at most N
# compilers at once (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
parts=(-DSHADEWEAVER_TESTS=OFF -DSHADEWEAVER_BENCH=OFF)
setup=()
if [ "${1:-}" = --tests ]; then
  shift
  parts=(-DSHADEWEAVER_TESTS=ON -DSHADEWEAVER_BENCH=ON)
  setup=(--tests)
fi
# CI fails on any compiler warning; a user's build only shows them.
[ "${CI:-}" = true ] && parts+=(-DSHADEWEAVER_WARNINGS_AS_ERRORS=ON) || parts+=(-DSHADEWEAVER_WARNINGS_AS_ERRORS=OFF)
"$root/scripts/setup.sh" "${setup[@]}"
build=${BUILD_DIR:-$root/build}
# Arguments given later override the parts chosen above.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "${parts[@]}" "$@" >/dev/null
# BUILD_JOBS caps the compilers run at once on a machine that others share.
cmake --build "$build" --parallel "${BUILD_JOBS:-$(nproc)}"
