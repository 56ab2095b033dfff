#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --tests
build=${BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
# The same suite under ASan and UBSan, then the five fuzzers for a minute, all at once.
"$root/scripts/test-sanitizers.sh"
"$root/scripts/fuzz.sh"
"$root/scripts/test-windows.sh"
