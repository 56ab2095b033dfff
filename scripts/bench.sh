#!/usr/bin/env bash
# Sets up the machine, builds the benchmarks if needed (Release, into
# build-bench/ or $BUILD_DIR), runs every one of them and prints one Markdown
# table, the one the README's "Performance" section carries. Raw results stay
# in <build>/bench-results/. Takes about five minutes.
#
#   BENCH_REPETITIONS=N   repetitions of each timing, interleaved at random (10)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
repetitions=${BENCH_REPETITIONS:-10}
results=$build/bench-results
bin=$build/bin
plugins=$build/plugins
status=0

say() { echo "bench: $*" >&2; }

mkdir -p "$build"
say "building into $build (log: $build/bench-build.log)"
if ! BUILD_DIR=$build BUILD_TYPE=Release "$root/scripts/build.sh" --tests -DSHADEWEAVER_BENCH=ON -DSHADEWEAVER_TESTS=OFF \
    >"$build/bench-build.log" 2>&1; then
  tail -n 40 "$build/bench-build.log" >&2
  say "the build failed; the whole log is $build/bench-build.log"
  exit 1
fi
rm -rf "$results"
mkdir -p "$results"

# Google Benchmark: frames, instance builds, configuration loading.
say "timing frames, instance builds and configuration loading ($repetitions repetitions each)"
"$bin/shadeweaver_bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.25 \
  --benchmark_out="$results/timings.json" --benchmark_out_format=json >"$results/timings.txt" 2>&1 || status=1

# Callgrind: instructions per call, by the object they ran in. With
# LP_NUM_THREADS=0 llvmpipe rasterises in the calling thread, where the
# benchmarks switch collection, and the counts repeat exactly.
say "counting instructions under callgrind"
if command -v valgrind >/dev/null; then
  (cd "$results" && LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no \
     --callgrind-out-file="$results/callgrind.out" "$bin/shadeweaver_instructions" --benchmark_repetitions=1 \
     >"$results/instructions.txt" 2>&1) || status=1
  for dump in "$results"/callgrind.out.*; do
    [ -e "$dump" ] && awk -v own='/plugins/[^/]*\\.so$' -f "$root/bench/own_instructions.awk" "$dump"
  done >"$results/instructions.tsv" || status=1
else
  say "valgrind is missing: run scripts/setup.sh --tests"
  : >"$results/instructions.tsv"
  status=1
fi

# ffgl-host: a 300-frame sequence rendered to PNG files, against the bare
# draw of ffgl-host bench at the same size. The plugins read ./shaders/.
say "rendering 300 frames of 1280x720 with ffgl-host"
work=$(mktemp -d /tmp/shadeweaver-bench-render-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$root"
inputs=()
for effect in ShadeWeaverGL Grayscale Sepia SobelEdges; do
  "$bin/ffgl-host" render "$plugins/$effect.so" -i examples/sample.png --size 1280x720 \
    -o "$work/input-$effect.png" >/dev/null
  inputs+=(-i "$work/input-$effect.png")
done
mkdir -p "$work/out"
render_start=$(date +%s.%N)
"$bin/ffgl-host" render "$plugins/Invert.so" "${inputs[@]}" --frames 300 -o "$work/out/frame.png" \
  >"$results/render.txt" 2>&1 || status=1
render_end=$(date +%s.%N)
"$bin/ffgl-host" bench "$plugins/Invert.so" --size 1280x720 -i "$work/input-ShadeWeaverGL.png" --frames 300 \
  >"$results/host-bench.txt" 2>&1 || status=1

# --- the table -------------------------------------------------------------

json=$results/timings.json
# A counter of a timing, the median of its repetitions; empty when it did not
# run. Google Benchmark writes one JSON field a line.
median_of() {
  [ -f "$json" ] || return 0
  awk -v wanted="$1" -v key="\"$2\":" '
    /^ *"name": / {  # frame/64x64/min_time:0.500/real_time_median: frame/64x64
      name = $2; gsub(/[",]/, "", name); sub(/_median$/, "", name)
      gsub(/\/(min_time|iterations|repeats):[^\/]*/, "", name); sub(/\/real_time$/, "", name)
      isMedian = 0
      next
    }
    /^ *"aggregate_name": "median"/ { isMedian = 1; next }
    isMedian && name == wanted && $1 == key { value = $2; sub(/,$/, "", value); printf "%.6f\n", value; exit }
  ' "$json"
}
# Field pField (3 own, 4 all) of an instruction count, per call.
instructions() { awk -v name="$1" -v field="$2" '$1 == name { printf "%.0f\n", $field }' "$results/instructions.tsv"; }

calc() { awk "BEGIN { $1 }" </dev/null; }
ms() { [ -n "$1" ] && calc "v = $1; if (v < 1) printf \"%.3f ms\", v; else if (v < 100) printf \"%.2f ms\", v; else printf \"%.0f ms\", v" || printf 'n/a'; }
ratio() { [ -n "$1" ] && [ -n "$2" ] && calc "printf \"%.2f\", $1 / $2" || printf 'n/a'; }
fixed() { [ -n "$1" ] && calc "printf \"%.$2f\", $1" || printf 'n/a'; }
thousands() { [ -n "$1" ] && printf "%s" "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' || printf 'n/a'; }

row() { printf '| %s | %s | %s | %s |\n' "$@"; }
# A timed pair: plugin, bare reference, and the median of the pairs' ratios.
paired_row() {
  local plugin bare
  plugin=$(median_of "$2" plugin_ms); bare=$(median_of "$2" bare_ms)
  row "$1" "$(ms "$plugin")${3:-}" "$(ms "$bare")" "$(fixed "$(median_of "$2" ratio)" 2)"
}
# An instruction count: own code, or everything against the bare reference.
counted_row() {
  local plugin bare
  plugin=$(instructions "$2/plugin" "$3")
  if [ "$3" = 3 ]; then
    row "$1" "$(thousands "$plugin")" "" ""
  else
    bare=$(instructions "$2/bare" 4)
    row "$1" "$(thousands "$plugin")" "$(thousands "$bare")" "$([ -n "$plugin" ] && [ -n "$bare" ] && calc "printf \"%.4f\", $plugin / $bare" || printf 'n/a')"
  fi
}

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
renderer=$(sed -n 's/^renderer: //p' "$results/timings.txt" | head -n 1)
os=$( (. /etc/os-release && echo "$PRETTY_NAME") 2>/dev/null || uname -s)
load=$(cut -d' ' -f1-3 /proc/loadavg)

echo
echo "Measured $(date -u +%Y-%m-%d) on $cpu, $(nproc) hardware threads, $os; $renderer;"
echo "load average $load at the end. Times are medians of $repetitions repetitions, each the median of its"
echo "pairs; ratios are ShadeWeaverGL over the reference (for throughput, of the time a frame takes)."
echo
row "Benchmark" "ShadeWeaverGL" "Bare reference" "Ratio"
row "---" "---:" "---:" "---:"
paired_row "Frame 64x64: code 17 + glFinish / bind, program, quad + glFinish" frame/64x64
paired_row "Frame 64x64, control: the bare draw against itself" frame/64x64/control
paired_row "Frame 1920x1080: code 17 + glFinish / the same, drawn directly" frame/1920x1080
paired_row "Frame 1920x1080, control: the bare draw against itself" frame/1920x1080/control
counted_row "Instructions per frame in the plugin's own code (callgrind)" instructions/frame-64x64 3
counted_row "Instructions per frame, all code, 64x64" instructions/frame-64x64 4
counted_row "Instructions per frame, all code, 1920x1080" instructions/frame-1920x1080 4
counted_row "Instructions per code 0 call in the plugin's own code" instructions/get-info 3
effects=$(ls "$root"/shaders/*.ini | wc -l)
paired_row "Instance build, all $effects effects: code 18 / compile + link from memory" build/pack
counted_row "Instructions per build of all $effects effects in the plugin's own code" instructions/build-pack 3
counted_row "Instructions per build of all $effects effects, all code" instructions/build-pack 4
for lines in 10 1000 100000; do
  plugin=$(median_of "config/$lines-lines" plugin_ms)
  per_line=$([ -z "$plugin" ] || calc "printf \" (%.1f µs a line)\", 1000 * $plugin / $lines")
  paired_row "Configuration, $(thousands "$lines") shader lines: first call / read and split the file" \
    "config/$lines-lines" "$per_line"
done
render_fps=$(sed -n 's/.*render: frame 300 of 300 (\([0-9.]*\) fps).*/\1/p' "$results/render.txt" | tail -n 1)
[ -n "$render_fps" ] || render_fps=$(calc "printf \"%.1f\", 300 / ($render_end - $render_start)")
bare_fps=$(awk '/^host pass-through draw/ { print $4 }' "$results/host-bench.txt" || true)
row "ffgl-host render, 300 frames 1280x720 to PNG / ffgl-host bench bare draw" "$render_fps fps" \
  "${bare_fps:-n/a} fps" "$(ratio "$bare_fps" "$render_fps")"
echo

if [ "$status" -ne 0 ]; then
  say "some measurements failed; their logs are in $results"
  grep -h -i -E "error|fail" "$results"/*.txt >&2 || true
fi
exit "$status"
