#!/usr/bin/env bash
# The alert dialog as a user meets it: under a private Xvfb with a window
# manager drawing title bars, each alert opens a window titled with its
# caption that shows the caption and its text (read back from a screenshot by
# OCR), the next
# one opens only after the previous was dismissed with Return, and every
# call returns to its caller. A text with a line far wider than the screen (a
# long path, a long sentence) is wrapped, so that its dialog fits on the
# screen and shows the whole text.
#
#   dialog_test.sh PROBE WORK_DIR
set -euo pipefail
probe=$1
work=$2
rm -rf "$work" && mkdir -p "$work"
unset SHADEWEAVERGL_ALERTS WAYLAND_DISPLAY

for tool in Xvfb twm xdotool xwininfo import convert tesseract; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing; run scripts/setup.sh"; exit 1; }
done

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
# -noreset: by default the server resets when its last client disconnects,
# and refuses clients during the reset; one of the short-lived tools below
# could otherwise leave twm shut out, and the dialogs without a frame.
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")
root=$(xwininfo -root | awk '/Window id:/ {print $4}')
# SDL names its windows in UTF-8, which twm shows only in a UTF-8 locale
# (C.UTF-8 is built into the C library). It warns there about every
# character set it has no font for; the title needs none of them.
LC_ALL=C.UTF-8 twm -f "$(dirname "$0")/twmrc" >"$work/twm.log" 2>&1 &
twm_pid=$!
pids+=($twm_pid)

# Old xdotool cannot match SDL's UTF-8 window names, so windows are found by
# listing the tree and comparing the name that xdotool reads.
find_window() {  # caption -> window id, or nothing
  local id
  for id in $(xwininfo -root -tree | awk '$1 ~ /^0x/ {print $1}'); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return; }
  done
}
wait_for_window() {
  local id
  for _ in $(seq 300); do
    id=$(find_window "$1"); [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}

geometry_of() {  # window id -> absolute x, y, width, height
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}
read -r _ _ screen_width _ < <(geometry_of "$root")
fits_on_screen() {  # x width
  [ "$1" -ge 0 ] && [ $(($1 + $2)) -le "$screen_width" ]
}

# OCR of a region of the screen, bright text on dark and dark on bright,
# folded to lower case: the small fonts leave the case of some letters open.
read_region() {  # name geometry page-segmentation-mode
  import -window root "$work/$1-screen.png"
  convert "$work/$1-screen.png" -crop "$2" +repage -colorspace Gray -scale 400% "$work/$1.png"
  convert "$work/$1.png" -negate "$work/$1-negated.png"
  { tesseract "$work/$1.png" stdout --psm "$3"; tesseract "$work/$1-negated.png" stdout --psm "$3"; } 2>/dev/null |
    tr -s ' \n' ' ' | tr '[:upper:]' '[:lower:]'
}

failures=0
check() {  # description, then a command that must succeed
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
contains() { [[ "$1" == *"$2"* ]]; }
# A wrapped text reads with its lines joined by spaces, and a path broken
# after its separators: it is looked for in phrases, separated by '|', that
# neither cuts.
contains_phrases() {  # text phrases
  local phrase phrases
  IFS='|' read -ra phrases <<<"$2"
  for phrase in "${phrases[@]}"; do contains "$1" "$phrase" || return 1; done
}

# The "Shader refused" alert as the plugin words it, for a file deep in a
# project: about 200 characters of path, and a sentence of over 200.
long_path=/home/vj/projects/winter-tour/visuals/shadeweaver/effects/glow-and-feedback/experimental-variants
long_path+=/night-club-set/third-act/second-night-encore/backup-copies-of-everything-that-worked-once/nightglow.frag
long_text="These shader files were not built, since compiling them in a separate process first ended it:
  $long_path
Built in the host, they could have ended it. Simplify them (an expression of thousands of terms, #defines that \
double one another and huge local arrays are known causes), then create the effect again."
# Its first words, names from the middle of the path (OCR misreads some of
# the others in the small font) and its last words.
long_phrases="These shader files were not built|shadeweaver|second-night-encore|Built in the host"
long_phrases+="|create the effect again"

"$probe" "Linker Error" "The program failed to link" "OpenGL Error" "invalid enumerant" \
  "Shader refused" "$long_text" >"$work/probe.out" 2>"$work/probe.err" &
probe_pid=$!
pids+=($probe_pid)

show_and_dismiss() {  # caption phrases-of-its-text [caption of the alert that must wait]
  local id frame x y w h fx fy fw fh title="" body=""
  id=$(wait_for_window "$1")
  check "a window titled '$1' opens" test -n "$id"
  [ -n "$id" ] || return 0
  # The window manager's frame holds the title bar above the dialog. Both
  # may still be drawing when the window appears (twm adopts windows mapped
  # before it started, too), so the screen is read again until it shows
  # what is expected, a few times at most.
  for _ in $(seq 20); do
    frame=$(xwininfo -children -id "$id" | awk '/Parent window id:/ {print $4}')
    if [ "$frame" != "$root" ]; then
      read -r x y w h < <(geometry_of "$id")
      read -r fx fy fw fh < <(geometry_of "$frame")
      if [ "$y" -gt "$fy" ]; then
        title=$(read_region "$1-title" "${fw}x$((y - fy))+${fx}+${fy}" 7)
        body=$(read_region "$1-body" "${w}x${h}+${x}+${y}" 6)
        contains "$title" "${1,,}" && contains_phrases "$body" "${2,,}" && break
      fi
    fi
    sleep 0.3
  done
  check "the window manager frames it" test "$frame" != "$root"
  if [ "$frame" = "$root" ]; then
    kill -0 "$twm_pid" 2>/dev/null && echo "  twm runs, but has not taken the window" || echo "  twm has ended"
    grep -v "font for charset" "$work/twm.log" | tail -n 5 | sed 's/^/  twm: /' || true
  fi
  echo "  title bar reads: $title"
  echo "  window reads: $body"
  check "its title bar shows '$1'" contains "$title" "${1,,}"
  # Without a window manager there is no title bar: the body repeats the
  # caption on its first line, so that it reads whole on its own.
  check "it shows '$1' in its body" contains "$body" "${1,,}"
  check "it shows '$2'" contains_phrases "$body" "${2,,}"
  # Both of its sides are on the screen, not only its middle.
  check "it fits on the screen: ${fw} pixels wide from x=${fx}" fits_on_screen "$fx" "$fw"
  check "the caller still waits" test "$(grep -c "returned from $1" "$work/probe.out")" = 0
  [ -z "${3:-}" ] || check "'$3' waits for it" test -z "$(find_window "$3")"
  xdotool windowfocus --sync "$id" key Return
  for _ in $(seq 100); do grep -q "returned from $1" "$work/probe.out" && break; sleep 0.1; done
  check "Return dismisses it and the call returns" grep -q "returned from $1" "$work/probe.out"
}

show_and_dismiss "Linker Error" "The program failed to link" "OpenGL Error"
show_and_dismiss "OpenGL Error" "invalid enumerant" "Shader refused"
show_and_dismiss "Shader refused" "$long_phrases"

for _ in $(seq 100); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
check "the caller ends normally" wait "$probe_pid"
check "nothing fell back to standard error" test ! -s "$work/probe.err"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed; screenshots in $work"; exit 1; }
echo "all dialog checks passed"
