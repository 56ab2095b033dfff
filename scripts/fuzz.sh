#!/usr/bin/env bash
# Builds the five libFuzzer targets with clang into build-fuzz/ (the "fuzz"
# preset) and runs them at once for a bounded time, FUZZ_SECONDS (60 by
# default), from their seed corpus in fuzz/corpus/<target>/:
#   ini        arbitrary bytes as the INI file, through the configuration loading
#   parameter  arbitrary bytes as plugin.parameter lines, through the same parser
#   isf        arbitrary bytes as an ISF file, through its header and translation
#   pipe       arbitrary bytes as the shader check's pipe, through its helper's request reader
#   plugmain   host call sequences through plugMain, on a real Mesa context
# Fails on any crash, hang (an input running over 30 s), leak, sanitizer
# report or broken invariant. What libFuzzer finds is kept in
# build-fuzz/artifacts/<target>/; replay one with
#   build-fuzz/fuzz/<target>_fuzzer build-fuzz/artifacts/<target>/crash-...
# The corpus a run grows goes to build-fuzz/corpus/<target>/: the seeds in
# the repository are only read. The random seed is fixed (FUZZ_SEED, 1 by
# default), so that a fresh run, as in CI, repeats the inputs that were tried
# before the change landed instead of failing on a new find by chance; give
# another seed, or 0 for a random one, to explore further.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --tests
for tool in clang-14 clang++-14; do
  command -v "$tool" >/dev/null || { echo "fuzz: $tool not found; run scripts/setup.sh --tests (clang-14, libclang-rt-14-dev)" >&2; exit 1; }
done
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
build=$root/build-fuzz

cd "$root"
cmake --preset fuzz >/dev/null
if ! cmake --build --preset fuzz --parallel "$(nproc)" >"$build/build.log" 2>&1; then
  tail -n 60 "$build/build.log"
  echo "fuzz: the build failed; the whole log is $build/build.log" >&2
  exit 1
fi

# As in scripts/test-sanitizers.sh: Mesa's driver loaded for the whole run,
# so that LeakSanitizer sees what its globals hold and its thread-local
# storage is static.
dri=$(find /usr/lib/*/dri -name swrast_dri.so 2>/dev/null | head -n 1)
[ -n "$dri" ] || { echo "fuzz: Mesa's swrast_dri.so not found; run scripts/setup.sh (libgl1-mesa-dri)" >&2; exit 1; }

run_fuzzer() {  # target
  local target=$1
  local corpus=$build/corpus/$target artifacts=$build/artifacts/$target
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  # A target's dictionary of the format's words, when it has one.
  local dictionary=()
  [ -f "$root/fuzz/$target.dict" ] && dictionary=(-dict="$root/fuzz/$target.dict")
  # Paths are absolute: the fuzzers work in a scratch folder of their own.
  # Descriptor 2 is closed for the plugin, whose alerts the fuzzers read
  # there; libFuzzer and the sanitizers keep the real standard error.
  LD_PRELOAD="$dri" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -seed="$seed" -timeout=30 -close_fd_mask=2 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${dictionary[@]}" "$corpus" "$root/fuzz/corpus/$target" \
    >"$build/$target.log" 2>&1
}

# All at once: each is single-threaded, llvmpipe's threads aside.
targets=(ini parameter isf pipe plugmain)
pids=()
for target in "${targets[@]}"; do
  run_fuzzer "$target" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if ! wait "${pids[$i]}" || compgen -G "$build/artifacts/$target/*" >/dev/null; then
    tail -n 80 "$build/$target.log"
    echo "fuzz: $target found a failure; the log is $build/$target.log, the input in $build/artifacts/$target/" >&2
    failed=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  echo "fuzz: $target ran $runs inputs in $seconds s with no crash, hang, leak or report"
done
exit "$failed"
