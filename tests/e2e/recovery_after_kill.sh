#!/usr/bin/env bash
# A change survives a crash: start the program, switch the metronome on, wait for the autosave,
# kill -9 the program, start it again and answer "Restaurer": the change is back.
#
# usage: recovery_after_kill.sh <Zendrel executable> [folder for screenshots]
set -uo pipefail

exe=$1
shots=${2:-$(pwd)}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""

cleanup() {
  [ -n "$app_pid" ] && { kill -9 "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; }
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAILED: $*"; exit 1; }

# Its own per-user folders and its own display: nothing of the user's is touched.
export HOME=$work XDG_CONFIG_HOME=$work/.config XDG_DATA_HOME=$work/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export LC_ALL=C.UTF-8
recovery="$XDG_CONFIG_HOME/VIZ idurorirezu/recuperation.zendrel"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# Waits up to $1 seconds for a window whose name contains $2; prints its id.
wait_for_window() {
  local deadline=$((SECONDS + $1)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n1)
    # A window can be replaced right after it appears (a native title bar recreates it): take
    # one that is still there a moment later.
    if [ -n "$id" ]; then
      sleep 0.5
      xprop -id "$id" WM_NAME >/dev/null 2>&1 && { echo "$id"; return 0; }
    fi
    sleep 0.2
  done
  return 1
}

window_name() { xprop -id "$1" WM_NAME 2>/dev/null | sed -e 's/^[^"]*"//' -e 's/"$//'; }

# The "Clic" toolbar button, 4th of the row: x 152..196, y 35..73 in the window's content. Its
# face is dark grey when the metronome is off and the light accent when it is on; the strip left of
# the icon shows which.
click_button=(174 54)
click_face_brightness() {
  import -window "$1" "$shots/$2.png" >/dev/null 2>&1 || return 1
  convert "$shots/$2.png" -crop 4x12+154+48 +repage -colorspace Gray -format '%[fx:int(255*mean)]' info:
}

# The main window that stays is the one that shows the project's name: the window first shown
# as plain "Zendrel" is replaced by the framework, later on a busy machine.
main_title="Sans titre"

# First run: switch the metronome on and let the autosave write it.
"$exe" >"$work/first.log" 2>&1 &
app_pid=$!
main=$(wait_for_window 30 "$main_title") || fail "no main window"
sleep 1
xdotool mousemove --window "$main" "${click_button[@]}" click 1
for _ in $(seq 50); do [[ "$(window_name "$main")" == *"*" ]] && break; sleep 0.1; done
[[ "$(window_name "$main")" == *"*" ]] || fail "the click did not mark the project modified: $(window_name "$main")"

for _ in $(seq 450); do [ -f "$recovery" ] && break; sleep 0.1; done
[ -f "$recovery" ] || fail "no autosave within 45 s"
sleep 0.5
kill -9 "$app_pid"
wait "$app_pid" 2>/dev/null
app_pid=""
grep -q '"metronomeEnabled": *true' "$recovery" || fail "the recovery file lacks the change"

# Second run: the offer comes; "Restaurer" is its first button (Return).
"$exe" >"$work/second.log" 2>&1 &
app_pid=$!
main=$(wait_for_window 30 "$main_title") || fail "no main window after the crash"
offer=$(wait_for_window 15 "cup") || fail "no recovery offer"
xdotool windowfocus --sync "$offer" 2>/dev/null
xdotool key --window "$offer" Return
for _ in $(seq 50); do [[ "$(window_name "$main")" == *"*" ]] && break; sleep 0.1; done
[[ "$(window_name "$main")" == *"*" ]] || fail "the restored project is not marked unsaved: $(window_name "$main")"
[ -f "$recovery" ] || fail "the recovery file went before the work was saved"

sleep 0.5
brightness=$(click_face_brightness "$main" e2e-recovery-restored) || fail "no screenshot"
[ "$brightness" -gt 110 ] || fail "the metronome is not on after the restore (face brightness $brightness)"

echo "1 passed, 0 failed"
