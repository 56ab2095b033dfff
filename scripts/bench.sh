#!/usr/bin/env bash
# Sets up the machine, builds the benchmarks if needed (Release, into
# build-bench/ or $BUILD_DIR), runs every one of them and prints one Markdown
# table, the one docs/performance.md carries. Raw results stay
# in <build>/bench-results/. Takes about five minutes.
#
#   BENCH_REPETITIONS=N   repetitions of each timing, interleaved at random (10)
#   RENDER_PAIRS=N        runs of each side of the ffgl-host render comparisons (3)
#   BENCH_ONLY=render     only the render table: its pipeline timing and the ffgl-host runs
#   BENCH_ONLY=isf        only the ISF rows: the effects' frames and instructions, translation,
#                         the passes' buffer memory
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

only=${BENCH_ONLY:-}
# Timings, instruction counts (a filter of each), the buffers' memory and the
# render runs.
counted=. rendering=yes memory=yes
case "$only" in
  "") filter=. ;;
  render) filter=^render/ counted= memory=no ;;
  isf) filter='^(frame/[^/]*/isf|isf/)' counted='^instructions/frame-[^/]*-isf' rendering=no ;;
  *) say "BENCH_ONLY takes render or isf, not '$only'"; exit 2 ;;
esac

# Google Benchmark: frames, instance builds, configuration loading.
say "timing frames, instance builds and configuration loading ($repetitions repetitions each)"
"$bin/shadeweaver_bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_min_time=0.25 --benchmark_filter="$filter" \
  --benchmark_out="$results/timings.json" --benchmark_out_format=json >"$results/timings.txt" 2>&1 || status=1

# Callgrind: instructions per call, by the object they ran in. With
# LP_NUM_THREADS=0 llvmpipe rasterises in the calling thread, where the
# benchmarks switch collection, and the counts repeat exactly.
say "counting instructions under callgrind"
if [ -z "$counted" ]; then
  : >"$results/instructions.tsv"
elif command -v valgrind >/dev/null; then
  (cd "$results" && LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no \
     --callgrind-out-file="$results/callgrind.out" "$bin/shadeweaver_instructions" --benchmark_repetitions=1 \
     --benchmark_filter="$counted" >"$results/instructions.txt" 2>&1) || status=1
  for dump in "$results"/callgrind.out.*; do
    [ -e "$dump" ] && awk -v own='/plugins/[^/]*\\.so$' -f "$root/bench/own_instructions.awk" "$dump"
  done >"$results/instructions.tsv" || status=1
else
  say "valgrind is missing: run scripts/setup.sh --tests"
  : >"$results/instructions.tsv"
  status=1
fi

# The ISF passes' buffer memory at 3840x2160, each measurement in a process of
# its own (bench/BufferMemoryBench.cpp says why), one JSON file each.
if [ "$memory" = yes ]; then
  say "measuring the memory of the passes' buffers at 3840x2160"
  count=0
  for name in $("$bin/shadeweaver_memory" --benchmark_list_tests | sed 's|/iterations:.*||'); do
    count=$((count + 1))
    "$bin/shadeweaver_memory" --benchmark_filter="^$name/" --benchmark_out="$results/memory-$count.json" \
      --benchmark_out_format=json >>"$results/memory.txt" 2>&1 || status=1
  done
fi

# ffgl-host render, run as a user runs it, 300 frames of 1280x720 each time.
# The plugins read ./shaders/. Each comparison runs its two sides in turn,
# $RENDER_PAIRS times (3), and takes the median of each side.
work=$(mktemp -d /tmp/shadeweaver-bench-render-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$root"
pairs=${RENDER_PAIRS:-3}
calc() { awk "BEGIN { $1 }" </dev/null; }
# Seconds that a command takes, into $seconds; its output is logged.
timed() {
  local log=$1 start end
  shift
  start=$(date +%s.%N)
  "$@" >>"$results/$log.txt" 2>&1 || status=1
  end=$(date +%s.%N)
  seconds=$(calc "printf \"%.4f\", $end - $start")
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fps_of() { calc "printf \"%.1f\", 300 / $1"; }

if [ "$rendering" = yes ]; then
say "rendering 300 frames of 1280x720 with ffgl-host (PNG threads, H.264 against ffmpeg)"
"$bin/ffgl-host" render "$plugins/ShadeWeaverGL.so" -i examples/sample.png --size 1280x720 -o "$work/still.png" \
  >/dev/null || status=1
mkdir -p "$work/png"
png1=() png8=()
for _ in $(seq "$pairs"); do
  timed render-png "$bin/ffgl-host" render "$plugins/Invert.so" -i "$work/still.png" --frames 300 \
    -o "$work/png/frame.png" --threads 1 --quiet
  png1+=("$seconds")
  timed render-png "$bin/ffgl-host" render "$plugins/Invert.so" -i "$work/still.png" --frames 300 \
    -o "$work/png/frame.png" --threads 8 --quiet
  png8+=("$seconds")
done
"$bin/ffgl-host" bench "$plugins/Invert.so" --size 1280x720 -i "$work/still.png" --frames 300 \
  >"$results/host-bench.txt" 2>&1 || status=1

# H.264 to H.264 at libx264's defaults and crf 23, through the pass-through
# copy, against ffmpeg transcoding the same file with the same encoder.
ffmpeg -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -frames:v 300 -c:v libx264 -preset veryfast \
  "$work/input.mp4" || status=1
h264_render=() h264_ffmpeg=()
for _ in $(seq "$pairs"); do
  timed render-h264 "$bin/ffgl-host" render "$plugins/ShadeWeaverGL.so" -i "$work/input.mp4" -o "$work/render.mp4" \
    --crf 23 --quiet
  h264_render+=("$seconds")
  timed ffmpeg-h264 ffmpeg -v error -y -i "$work/input.mp4" -c:v libx264 -crf 23 "$work/ffmpeg.mp4"
  h264_ffmpeg+=("$seconds")
done
fi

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
# A counter of a memory measurement (one run each, bench/BufferMemoryBench.cpp);
# empty when it did not run.
memory_of() {
  cat "$results"/memory-*.json 2>/dev/null | awk -v wanted="$1" -v key="\"$2\":" '
    /^ *"name": / { name = $2; gsub(/[",]/, "", name); sub(/\/iterations:[^\/]*$/, "", name); next }
    name == wanted && $1 == key { value = $2; sub(/,$/, "", value); printf "%.0f\n", value; exit }
  '
}
# Field pField (3 own, 4 all) of an instruction count, per call.
instructions() { awk -v name="$1" -v field="$2" '$1 == name { printf "%.0f\n", $field }' "$results/instructions.tsv"; }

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

# The ISF effect (Posterize: a long, a colour and a float, 6 parameters)
# against its translation drawn directly, the effect of three passes against
# the same passes drawn directly (bench/BareIsfPasses.h), and translating
# files against compiling and linking the translation.
isf_rows() {
  paired_row "Frame 1920x1080, ISF effect (Posterize, 6 parameters): code 17 / its translation drawn directly, same uniforms" \
    frame/1920x1080/isf
  paired_row "Frame 1920x1080, ISF effect, control: the bare draw against itself" frame/1920x1080/isf/control
  counted_row "Instructions per frame in the plugin's own code, ISF effect (6 parameters)" instructions/frame-64x64-isf 3
  counted_row "Instructions per frame, all code, 64x64, ISF effect" instructions/frame-64x64-isf 4
  paired_row "Frame 1920x1080, ISF effect of 3 passes (9-tap blurs across and down into 2 buffers at half size, then the input mixed with them): code 17 / the same passes drawn directly, framebuffer and buffers made once" \
    frame/1920x1080/isf-3-passes
  paired_row "Frame 1920x1080, ISF effect of 3 passes, control: the bare passes against themselves" \
    frame/1920x1080/isf-3-passes/control
  counted_row "Instructions per frame in the plugin's own code, ISF effect of 3 passes" instructions/frame-64x64-isf-3-passes 3
  counted_row "Instructions per frame, all code, 64x64, ISF effect of 3 passes" instructions/frame-64x64-isf-3-passes 4
  counted_row "Instructions per frame in the plugin's own code, its program in 1 pass with the same 3 images" \
    instructions/frame-64x64-isf-1-pass 3
  local one three
  one=$(instructions instructions/frame-64x64-isf-1-pass/plugin 3)
  three=$(instructions instructions/frame-64x64-isf-3-passes/plugin 3)
  row "Instructions per pass into a buffer in the plugin's own code (3 passes against 1, / 2)" \
    "$([ -n "$one" ] && [ -n "$three" ] && calc "printf \"%.0f\", ($three - $one) / 2" || printf 'n/a')" "" ""
  local name label translate compile
  for name in Posterize 16-layers; do
    label=$([ "$name" = Posterize ] && echo "Posterize.fs" || echo "a file of 16 layers, 5 inputs each")
    translate=$(median_of "isf/translate/$name" plugin_ms); compile=$(median_of "isf/translate/$name" bare_ms)
    row "ISF translation, $label ($(thousands "$(fixed "$(median_of "isf/translate/$name" file_bytes)" 0)") bytes): parseDocument + translate / glCompileShader + glLinkProgram of it" \
      "$([ -n "$translate" ] && calc "printf \"%.1f µs\", 1000 * $translate" || printf 'n/a')" "$(ms "$compile")" \
      "$(fixed "$(median_of "isf/translate/$name" ratio)" 3)"
  done
}

# The buffers' memory at 3840x2160, in a table of its own: bytes, the plugin's
# against the need and against bare GL making the same buffers.
memory_table() {
  echo "Memory of an ISF pass's buffer at 3840x2160: the growth over the frames that make it at full size, after"
  echo "frames that had it at a few pixels, of the bytes malloc has handed out (mallinfo2, uordblks + hblkhd:"
  echo "llvmpipe allocates a texture's pixels with malloc) and of the resident pages (/proc/self/statm); each"
  echo "side in a process of its own. The bare side makes the same textures and draws the same passes itself."
  echo
  printf '| %s | %s | %s | %s | %s |\n' "Buffer" "Needed (w x h x bytes x textures)" "ShadeWeaverGL: allocated, resident" \
    "Bare GL: allocated, resident" "Allocated, ShadeWeaverGL - bare"
  printf '| %s | %s | %s | %s | %s |\n' "---" "---:" "---:" "---:" "---:"
  local name label plugin bare
  for name in persistent-8-bit persistent-float half-size-8-bit; do
    case $name in
      persistent-8-bit) label="Persistent, 8-bit, full size, sampled by the program: 2 RGBA8 textures" ;;
      persistent-float) label="Persistent, float, full size, sampled by the program: 2 RGBA32F textures" ;;
      half-size-8-bit) label="Temporary, 8-bit, half size: 1 RGBA8 texture" ;;
    esac
    plugin=$(memory_of "isf/buffer-memory/$name/plugin" allocated_bytes)
    bare=$(memory_of "isf/buffer-memory/$name/bare" allocated_bytes)
    printf '| %s | %s | %s | %s | %s |\n' "$label" "$(thousands "$(memory_of "isf/buffer-memory/$name/plugin" needed_bytes)")" \
      "$(thousands "$plugin"), $(thousands "$(memory_of "isf/buffer-memory/$name/plugin" resident_bytes)")" \
      "$(thousands "$bare"), $(thousands "$(memory_of "isf/buffer-memory/$name/bare" resident_bytes)")" \
      "$([ -n "$plugin" ] && [ -n "$bare" ] && thousands "$((plugin - bare))" || printf 'n/a')"
  done
  local steady=0 value
  for name in persistent-8-bit persistent-float half-size-8-bit; do
    value=$(memory_of "isf/buffer-memory/$name/plugin" steady_allocated_bytes)
    steady=$((steady + ${value:-0}))
  done
  echo
  echo "A further frame at full size allocated $(thousands "$steady") bytes in the three ShadeWeaverGL runs together."
}

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
renderer=$(sed -n 's/^renderer: //p' "$results/timings.txt" | head -n 1)
os=$( (. /etc/os-release && echo "$PRETTY_NAME") 2>/dev/null || uname -s)
load=$(cut -d' ' -f1-3 /proc/loadavg)

timing_header() {
  echo "Measured $(date -u +%Y-%m-%d) on $cpu, $(nproc) hardware threads, $os; $renderer;"
  echo "load average $load at the end. Times are medians of $repetitions repetitions, each the median of its"
  echo "pairs; ratios are ShadeWeaverGL over the reference (for throughput, of the time a frame takes)."
  echo
  row "Benchmark" "ShadeWeaverGL" "Bare reference" "Ratio"
  row "---" "---:" "---:" "---:"
}
if [ "$only" = isf ]; then
  echo
  timing_header
  isf_rows
  echo
  memory_table
  echo
fi

if [ -z "$only" ]; then
echo
timing_header
paired_row "Frame 64x64: code 17 + glFinish / bind, program, quad + glFinish" frame/64x64
paired_row "Frame 64x64, control: the bare draw against itself" frame/64x64/control
paired_row "Frame 1920x1080: code 17 + glFinish / the same, drawn directly" frame/1920x1080
paired_row "Frame 1920x1080, control: the bare draw against itself" frame/1920x1080/control
paired_row "Frame 1920x1080, 5 parameters: code 17 / the same with 5 glUniform1f" frame/1920x1080/5-parameters
counted_row "Instructions per frame in the plugin's own code (callgrind)" instructions/frame-64x64 3
counted_row "Instructions per frame, all code, 64x64" instructions/frame-64x64 4
counted_row "Instructions per frame, all code, 1920x1080" instructions/frame-1920x1080 4
counted_row "Instructions per frame in the plugin's own code, 5 parameters" instructions/frame-64x64-5-parameters 3
counted_row "Instructions per frame, all code, 64x64, 5 parameters" instructions/frame-64x64-5-parameters 4
none=$(instructions instructions/frame-64x64/plugin 3)
five=$(instructions instructions/frame-64x64-5-parameters/plugin 3)
row "Instructions per uniform set in the plugin's own code (5 parameters against none, / 5)" \
  "$([ -n "$none" ] && [ -n "$five" ] && calc "printf \"%.0f\", ($five - $none) / 5" || printf 'n/a')" "" ""
counted_row "Instructions per code 0 call in the plugin's own code" instructions/get-info 3
isf_rows
effects=$(ls "$root"/shaders/*.ini | wc -l)
paired_row "Instance build, all $effects effects, sets checked already: code 18 / compile + link from memory" build/pack
paired_row "Instance build, all $effects effects, sets new to the shader check: code 18 / compile + link from memory" build/pack-first
paired_row "Instance build and first frame, all $effects effects, sets new to the shader check: code 18 + code 17 / compile + link + first draw from memory" build/pack-first-frame
paired_row "Shader check's helper started, until its context is made / an EGL context made in the process" shader-check/start
counted_row "Instructions per build of all $effects effects in the plugin's own code" instructions/build-pack 3
counted_row "Instructions per build of all $effects effects, all code" instructions/build-pack 4
for lines in 10 1000 100000; do
  plugin=$(median_of "config/$lines-lines" plugin_ms)
  per_line=$([ -z "$plugin" ] || calc "printf \" (%.1f µs a line)\", 1000 * $plugin / $lines")
  paired_row "Configuration, $(thousands "$lines") shader lines: first call / read and split the file" \
    "config/$lines-lines" "$per_line"
done
echo
memory_table
echo
fi
# render's throughput in a table of its own: frames per second, and ratios
# of frames per second, as its targets are stated.
if [ "$rendering" = yes ]; then
[ -z "$only" ] || echo "Measured $(date -u +%Y-%m-%d) on $cpu, $(nproc) hardware threads, $os; load average $load at the end."
echo "ffgl-host render, 300 frames of 1280x720; the pipeline row is the median of $repetitions repetitions of"
echo "2 pairs in one process, the others the medians of $pairs runs of each side; ratios are frames per second"
echo "over the reference's."
echo
fps_row() { row "$1" "$2 fps" "$3 fps" "$([ -n "$2" ] && [ -n "$3" ] && calc "printf \"%.2f\", $2 / $3" || printf 'n/a')"; }
row "Render" "ffgl-host" "Reference" "Ratio (fps)"
row "---" "---:" "---:" "---:"
pipeline_ms=$(median_of render/raw-1280x720 plugin_ms)
loop_ms=$(median_of render/raw-1280x720 bare_ms)
pipeline_ratio=$(median_of render/raw-1280x720 ratio)
row "Invert to raw frames, the render pipeline / a bare upload, draw, read-back loop" \
  "$([ -n "$pipeline_ms" ] && fps_of "($pipeline_ms / 1000)" || printf 'n/a') fps" \
  "$([ -n "$loop_ms" ] && fps_of "($loop_ms / 1000)" || printf 'n/a') fps" \
  "$([ -n "$pipeline_ratio" ] && calc "printf \"%.2f\", 1 / $pipeline_ratio" || printf 'n/a')"
fps_row "Invert to PNG files: --threads 8 / --threads 1" \
  "$(fps_of "$(median "${png8[@]}")")" "$(fps_of "$(median "${png1[@]}")")"
bare_fps=$(awk '/^host pass-through draw/ { print $4 }' "$results/host-bench.txt" || true)
fps_row "Invert to PNG files, --threads 8 / ffgl-host bench's bare draw (no upload, read-back or file)" \
  "$(fps_of "$(median "${png8[@]}")")" "${bare_fps:-n/a}"
fps_row "Pass-through, H.264 to H.264 (libx264, crf 23) / ffmpeg transcoding the same" \
  "$(fps_of "$(median "${h264_render[@]}")")" "$(fps_of "$(median "${h264_ffmpeg[@]}")")"
echo
fi

# The GStreamer elements against GStreamer's glshader, when GStreamer's
# development files were there to build them (bench/gst/). Alone:
# build-bench/bin/shadeweaver_gst_bench [ROUNDS [BUFFERS]] from the root.
if [ -z "$only" ] && [ -x "$bin/shadeweaver_gst_bench" ]; then
  say "timing ffgl-invert against glshader in GStreamer pipelines"
  echo "GStreamer, 1280x720 RGBA from videotestsrc through glupload to fakesink (sync=false); frames per second"
  echo "from the 20th buffer on, medians of $repetitions rounds taken in turn, the ratio the median of the rounds'."
  echo
  row "GStreamer" "ffgl element" "glshader" "Ratio (fps)"
  row "---" "---:" "---:" "---:"
  "$bin/shadeweaver_gst_bench" "$repetitions" 320 2>"$results/gst.txt" || status=1
  echo
fi

if [ "$status" -ne 0 ]; then
  say "some measurements failed; their logs are in $results"
  grep -h -i -E "error|fail" "$results"/*.txt >&2 || true
fi
exit "$status"
