#!/usr/bin/env bash
# Runs every CTest test of a build directory; starts a virtual display when there is none
# and a JACK server with its dummy driver for the tests that need a live audio device.
set -uo pipefail
build_dir=${1:-build}
jobs=${2:-$(nproc)}

jack_pid=""
cleanup() { [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null; true; }
trap cleanup EXIT

if command -v jackd >/dev/null 2>&1 && ! pgrep -x jackd >/dev/null 2>&1; then
  export JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p 256 >/tmp/zendrel-jackd.log 2>&1 &
  jack_pid=$!
  sleep 1
fi

ctest_command=(ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 900)

# The end-to-end run writes its start-to-first-paint time here: ctest does not show a passing test's output.
first_paint="$build_dir/e2e-start-to-first-paint.txt"
rm -f "$first_paint"

if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1600x1000x24" "${ctest_command[@]}"
else
  "${ctest_command[@]}"
fi
status=$?
[ -f "$first_paint" ] && cat "$first_paint"
exit $status
