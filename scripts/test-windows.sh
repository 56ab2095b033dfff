#!/usr/bin/env bash
# Cross-builds ShadeWeaverGL.dll with mingw-w64 into build-windows/ and runs
# its tests under Wine, on an X server of its own (Xvfb) with a fresh Wine
# prefix. Installs the cross compiler and Wine first when they are missing
# (idempotent, like scripts/setup.sh). The last line is "N passed, M failed";
# the exit status is non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --tests

packages=(
  g++-mingw-w64-x86-64-posix   # the cross compiler, posix thread model
  wine wine64                  # runs the DLL and its Windows test host
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-windows: installing ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cd "$root"
build=$root/build-windows
start=$SECONDS
cmake --preset windows >/dev/null
cmake --build --preset windows --parallel "$(nproc)"
echo "test-windows: built $build/plugins/ShadeWeaverGL.dll in $((SECONDS - start)) s"

scratch=$(mktemp -d /tmp/shadeweaver-wine.XXXXXX)
xvfb_pid=
cleanup() {
  WINEPREFIX=$scratch/prefix wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the pipe.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display <"$scratch/display" || { echo "test-windows: Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=:$display
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask.
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
# One server for all the tests, instead of one per test program: the one that
# wineboot started is let go first. Then Wine's own services are started
# once, with no output: started by a test, they would hold its output pipe
# open after it ended.
wineserver -w
wineserver -p
wineboot >/dev/null 2>&1
echo "test-windows: Wine prefix ready on display $DISPLAY after $((SECONDS - start)) s"

status=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" | tee "$scratch/ctest.log" || status=$?
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$scratch/ctest.log" | tail -n 1 || true)
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
if [ -z "$summary" ]; then
  total=0 failed=1
  status=1
fi
echo "test-windows: done after $((SECONDS - start)) s"
echo "windows: $((total - failed)) passed, $failed failed"
exit "$status"
