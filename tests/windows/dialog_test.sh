#!/usr/bin/env bash
# The plugin's alerts as a user meets them: a real message box in a Wine
# desktop, read from a screenshot by tesseract (caption and text), then
# dismissed with the Enter key through xdotool; the host's call must then
# return. Needs DISPLAY (an X server) and WINEPREFIX, as
# scripts/test-windows.sh sets them.
#
#   dialog_test.sh ALERT_HOST.exe ShadeWeaverGL.dll
set -uo pipefail
plugin=$2
: "${DISPLAY:?needs an X server}" "${WINEPREFIX:?needs a Wine prefix}"
export WINEDEBUG=${WINEDEBUG:--all}
host=$(winepath -w "$1")
screens=$PWD/dialog-screens
mkdir -p "$screens"

# Twice the usual resolution: at 96 dpi the box's font is too small for OCR.
wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
  /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1

# ocr SHOT SCALE [OPERATIONS...]: the box alone (the desktop around it trimmed
# away), enlarged for tesseract, then OPERATIONS. A threshold applied after
# the enlargement keeps the glyphs' smoothed edges.
ocr() {
  convert "$1" -fuzz 10% -trim +repage -colorspace Gray -resize "$2" "${@:3}" png:- 2>/dev/null |
    tesseract - - --psm 6 2>/dev/null
}
# OCR output compared by its letters and digits alone, in one case: tesseract
# reads the same box's punctuation differently from one machine to the next
# (".\" came out as "A\", an apostrophe as a quote), never its words.
squeeze() { tr -cd '[:alnum:]' | tr '[:upper:]' '[:lower:]'; }

passed=0 failed=0
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# check NAME INI-CONTENT EXPECTED...: a copy NAME.dll reads .\shaders\NAME.ini
# (absent when INI-CONTENT is "-"); one box must show every EXPECTED text.
check() {
  local name=$1 ini=$2; shift 2
  local dir desktop window shot text="" host_pid seen=0
  dir=$(mktemp -d)
  cp "$plugin" "$dir/$name.dll"
  if [ "$ini" != "-" ]; then mkdir -p "$dir/shaders"; printf '%s' "$ini" >"$dir/shaders/$name.ini"; fi
  desktop="ShadeWeaverGL-$name-$$"  # a desktop of its own, never one left open
  (cd "$dir" && exec wine explorer "/desktop=$desktop,800x600" "$host" "$name.dll" result.txt) >/dev/null 2>&1 &
  host_pid=$!
  shot=$screens/$name.png

  for _ in $(seq 60); do
    window=$(xdotool search --name "^$desktop - Wine desktop\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.5
  done
  for _ in $(seq 10); do
    [ -n "$window" ] || break
    sleep 1
    import -window "$window" "$shot" 2>/dev/null || continue
    # Dark text on the light body, light text on the grey title bar.
    text=$( (ocr "$shot" 300%; ocr "$shot" 400% -threshold 65% -negate) | squeeze)
    seen=1
    for expected in "$@"; do
      [[ "$text" == *"$(printf '%s' "$expected" | squeeze)"* ]] || { seen=0; break; }
    done
    [ "$seen" -eq 1 ] && break
  done

  if [ "$seen" -eq 1 ]; then
    # A click on its title bar makes the box the active window; Enter then
    # presses its one button.
    read -r box_width box_x box_y < <(convert "$shot" -fuzz 10% -format '%@' info: | tr 'x+' '  ' | awk '{print $1, $3, $4}')
    xdotool mousemove --window "$window" $((box_x + box_width / 2)) $((box_y + 8)) click 1
    sleep 0.5
    xdotool key Return
    for _ in $(seq 40); do [ -s "$dir/result.txt" ] && break; sleep 0.5; done
    if [ "$(tr -d '\r' <"$dir/result.txt" 2>/dev/null)" = "name ShadeWeaverGL" ]; then
      echo "PASS $name: caption and text read from the screen, dismissed with Enter"
      passed=$((passed + 1))
    else
      fail "$name" "after Enter the host did not go on with the built-in identity (result: $(cat "$dir/result.txt" 2>/dev/null || echo none)); see $shot"
    fi
  else
    fail "$name" "no message box showing $* within 10 s; the screen read \"$text\"; see $shot"
  fi
  # The desktop closes with its last program. A host still waiting on a box
  # after a failure is ended by its process id.
  for _ in $(seq 20); do kill -0 "$host_pid" 2>/dev/null || break; sleep 0.5; done
  if kill -0 "$host_pid" 2>/dev/null && [ -s "$dir/result.txt.pid" ]; then
    wine taskkill /f /pid "$(tr -d '\r' <"$dir/result.txt.pid")" >/dev/null 2>&1
  fi
  wait "$host_pid" 2>/dev/null
  rm -rf "$dir"
}

check ShadeWeaverGLCopy - "Can't open ini file" '.\shaders\ShadeWeaverGLCopy.ini'
check RejectedSettings $'[plugin]\nauthor = nobody\n' "Invalid ini file" '.\shaders\RejectedSettings.ini' "Correct the file"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
