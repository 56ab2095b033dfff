#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ (the "asan" preset) and runs the whole test suite there.
# Clean means no report at all, even from a test that passed: ASan and LSan
# write every report to a file of its own, whatever process wrote it, and
# UBSan (which next to ASan writes to standard error only) is looked for in
# what the tests printed. Any report fails the run. Then the threading test
# under ThreadSanitizer, in build-tsan/ (the "tsan" preset).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --tests
build=$root/build-asan
reports=$build/sanitizer-reports

cd "$root"
cmake --preset asan >/dev/null
# The sanitizers make GCC warn inside the standard library; the build log
# goes to a file, shown only when the build fails.
if ! cmake --build "$build" --parallel "$(nproc)" >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log"
  echo "test-sanitizers: the build failed; the whole log is $build/build.log" >&2
  exit 1
fi

# Mesa's software driver stays loaded for the whole of every process: GLX
# unloads it when the display closes, which would leave the memory its
# globals still hold looking leaked, and its thread-local storage is then
# static, which LeakSanitizer's scan of dlopen()ed modules' storage does
# not always survive. ASan is told to allow a library loaded before its own
# by tests/reliability/SanitizerDefaults.cpp, built into every target.
dri=$(find /usr/lib/*/dri -name swrast_dri.so 2>/dev/null | head -n 1)
[ -n "$dri" ] || { echo "test-sanitizers: Mesa's swrast_dri.so not found; run scripts/setup.sh (libgl1-mesa-dri)" >&2; exit 1; }

rm -rf "$reports"
mkdir -p "$reports"
export LD_PRELOAD="$dri${LD_PRELOAD:+ $LD_PRELOAD}"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"

status=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" || status=$?

# UBSan's reports, and any the file could not take, in every test's output.
log=$build/Testing/Temporary/LastTest.log
grep -E ':[0-9]+:[0-9]+: runtime error: |ERROR: (Address|Leak)Sanitizer' "$log" >"$reports/in-test-output" || rm "$reports/in-test-output"

# Either sanitizer's failure fails the run, but both always run, so that one
# run tells of both.
asan_status=0
if compgen -G "$reports/*" >/dev/null; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "test-sanitizers: $(ls "$reports" | wc -l) sanitizer report(s) above, in $reports" >&2
  asan_status=1
elif [ "$status" -ne 0 ]; then
  echo "test-sanitizers: tests failed under the sanitizers" >&2
  asan_status=$status
else
  echo "test-sanitizers: every test passed under ASan and UBSan with no report"
fi

# ThreadSanitizer cannot share a build with ASan. Only the plugin and the
# reliability tests are built; the test that calls the plugin from two
# threads at once runs, and any report ends it with a failure.
unset LD_PRELOAD ASAN_OPTIONS UBSAN_OPTIONS
tsan_build=$root/build-tsan
cmake --preset tsan >/dev/null
if ! cmake --build "$tsan_build" --target reliability_tests --parallel "$(nproc)" >"$tsan_build/build.log" 2>&1; then
  tail -n 60 "$tsan_build/build.log"
  echo "test-sanitizers: the ThreadSanitizer build failed; the whole log is $tsan_build/build.log" >&2
  exit 1
fi
# The copies' shared state is found from many threads too (ProcessSharedTest),
# but for its chain through ffgl-host, whose render threads and Mesa's make
# reports inside the driver that TSan cannot see the locks of.
if ! SHADEWEAVERGL_ALERTS=stderr \
    TSAN_OPTIONS="halt_on_error=1:exitcode=66:suppressions=$root/tests/reliability/tsan.supp" \
    "$tsan_build/tests/reliability/reliability_tests" \
    --gtest_filter='ThreadTest.*:ProcessSharedTest.*-ProcessSharedTest.*ForAChainOfTwoCopies'; then
  echo "test-sanitizers: the threading test failed or ThreadSanitizer reported a race (above)" >&2
  exit 1
fi
echo "test-sanitizers: the threading test passed under TSan with no report"
exit "$asan_status"
