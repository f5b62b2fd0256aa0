#!/usr/bin/env bash
# Runs every CTest test of a build directory; starts a virtual display when there is none
# and a JACK server with its dummy driver for the tests that need a live audio device.
set -uo pipefail
build_dir=${1:-build}
jobs=${2:-$(nproc)}

jack_pid=""
display_pids=()
cleanup() {
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null
    wait "$jack_pid" 2>/dev/null
  fi
  [ ${#display_pids[@]} -gt 0 ] && kill "${display_pids[@]}" 2>/dev/null
  true
}
trap cleanup EXIT

# A JACK server of this run's own, named so that no other user's or run's server stands in for
# it; the tests reach it through JACK_DEFAULT_SERVER and never start one themselves. The run
# asks for it: a live JACK test that finds no server fails instead of skipping.
export ZENDREL_REQUIRE_JACK=1
export JACK_NO_START_SERVER=1
if command -v jackd >/dev/null 2>&1; then
  export JACK_NO_AUDIO_RESERVATION=1
  export JACK_DEFAULT_SERVER="zendrel-tests-$$-$RANDOM"
  jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 256 >"$build_dir/jackd.log" 2>&1 &
  jack_pid=$!
  if ! jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 >/dev/null 2>&1; then
    echo "The JACK server did not start (see $build_dir/jackd.log): the live JACK tests will fail." >&2
  fi
else
  echo "jackd is not installed (scripts/install-deps.sh installs it): the live JACK tests will fail." >&2
fi

ctest_command=(ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" --timeout 900)

# One virtual display per test running at a time, handed out by CTest as a resource: a window
# that one test process shows takes the keyboard focus from every other process on its display,
# and the editors follow the focus. The test main picks its display from CTest's variables.
if command -v Xvfb >/dev/null 2>&1; then
  displays_dir=$(mktemp -d)
  for ((i = 0; i < jobs; i++)); do
    Xvfb -displayfd 1 -nolisten tcp -screen 0 1600x1000x24 >"$displays_dir/$i" 2>/dev/null &
    display_pids+=($!)
  done
  ids=()
  for ((i = 0; i < jobs; i++)); do
    for _ in $(seq 100); do [ -s "$displays_dir/$i" ] && break; sleep 0.05; done
    number=$(tr -dc '0-9' <"$displays_dir/$i")
    [ -n "$number" ] && ids+=("{\"id\": \"d$number\", \"slots\": 1}")
  done
  rm -rf "$displays_dir"
  if [ ${#ids[@]} -eq "$jobs" ]; then
    spec="$(cd "$build_dir" && pwd)/test-displays.json"
    (IFS=,; printf '{"version": {"major": 1, "minor": 0}, "local": [{"display": [%s]}]}\n' "${ids[*]}") >"$spec"
    ctest_command+=(--resource-spec-file "$spec")
  fi
fi

# The end-to-end run writes its start-to-first-paint time here: ctest does not show a passing test's output.
first_paint="$build_dir/e2e-start-to-first-paint.txt"
rm -f "$first_paint"

# The live JACK tests run one at a time after the rest: libjack can deadlock in jack_client_close
# when several clients of one process name open and close at once against the same server.
run_ctest() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1600x1000x24" "${ctest_command[@]}" "$@"
  else
    "${ctest_command[@]}" "$@"
  fi
}
run_ctest -E Jack
status=$?
run_ctest -R Jack -j 1 || status=$?
[ -f "$first_paint" ] && cat "$first_paint"
exit $status
