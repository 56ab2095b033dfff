#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server and returns the
# command's exit status. The server picks a free display number itself
# (-displayfd), so parallel runs do not collide; it is stopped afterwards.
# -noreset: by default the server resets when its last client disconnects,
# and a client connecting during the reset is refused.
#   tests/host/run-under-xvfb.sh COMMAND [ARGUMENTS...]
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null; then
  echo "$0: Xvfb is not installed; run scripts/setup.sh (package xvfb)" >&2
  exit 2
fi

display_file=$(mktemp)
log_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset +extension GLX 3>"$display_file" 2>"$log_file" &
xvfb_pid=$!

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$display_file" "$log_file"
}
trap stop_xvfb EXIT

# The server writes its display number once it accepts connections.
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "$0: Xvfb did not start:" >&2
    cat "$log_file" >&2
    exit 2
  fi
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "$0: Xvfb gave no display number within 10 seconds" >&2
  exit 2
fi

DISPLAY=":$(head -n1 "$display_file" | tr -d '[:space:]')" "$@"
exit $?
