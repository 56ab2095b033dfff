#!/usr/bin/env bash
# CTest's way into a Windows program: WINE PROGRAM [ARGUMENTS...]. Now and
# then, with many programs starting at once, Wine ends at once without
# having started the program: a failure status and not a byte written.
# Every program of ours writes something before it can fail (GoogleTest's
# first line), so that case alone, and only once, is tried again; whatever
# the program writes is passed on as it is, standard output and standard
# error apart.
set -u
wine=$1
shift
scratch=$(mktemp -d /tmp/shadeweaver-wine-run.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for attempt in 1 2; do
  start=$SECONDS
  "$wine" "$@" >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$scratch/out" ] || [ -s "$scratch/err" ] || [ $((SECONDS - start)) -gt 5 ] ||
     [ "$attempt" -eq 2 ]; then
    break
  fi
  echo "wine-run: wine ended with status $status before $1 wrote anything; starting it once more" >&2
done
cat "$scratch/out"
cat "$scratch/err" >&2
exit "$status"
