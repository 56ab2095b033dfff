#!/usr/bin/env bash
# Checks the naming rules of docs/layout.md, fields mWord and parameters
# pWord, with clang-tidy over every source file a build compiles and the
# project's headers they include (.clang-tidy holds the rules). Prints each
# name that breaks them, with its file and line; exits non-zero when any does.
#
#   scripts/check-names.sh [BUILD_DIR]    (default build/; JOBS=N runs N at once)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
run_tidy=${RUN_CLANG_TIDY:-run-clang-tidy-14}
command -v "$run_tidy" >/dev/null || { echo "check-names: $run_tidy not found; scripts/setup.sh --tests installs it (clang-tidy-14)" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || {
  echo "check-names: $build has no compile_commands.json; configure it with -DCMAKE_EXPORT_COMPILE_COMMANDS=ON" >&2
  exit 2
}

# The project's own folders only: not the build's generated files, not the
# system's headers (GStreamer's live under a folder named gst/ too).
quoted=$(printf '%s' "$root" | sed 's/[][\.*^$+?(){}|]/\\&/g')
ours="^$quoted/(src|host|gst|tests|bench|fuzz)/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# Only names count: a compiler warning the build makes an error (CI builds
# with -Werror) is the build's to report, and clang warns of other things
# than GCC does.
"$run_tidy" -p "$build" -quiet -extra-arg=-Wno-error -header-filter="$ours" -j "${JOBS:-$(nproc)}" "$ours.*\\.(c|cpp)\$" >"$log" 2>&1 || status=$?

# Each name once, however many files include its header.
found=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/.*: (warning|error): ' | sort -u || true)
if [ -n "$found" ]; then
  printf '%s\n' "$found"
  echo "check-names: $(printf '%s\n' "$found" | wc -l) name(s) above break the rules of docs/layout.md (Names)" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "check-names: clang-tidy failed (status $status)" >&2
  exit 1
fi
echo "check-names: $(grep -c '^clang-tidy' "$log" || true) files, every field mWord and every parameter pWord"
