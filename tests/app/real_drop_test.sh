#!/usr/bin/env bash
# Drops files, a folder and a piece of text on the real window through an X server, as a file manager would: a drag
# source moved with xdotool onto the window's winter preview. The source says whether the window took each drop, and
# the window's work files say what it opened. Called as:
#   real_drop_test.sh KESTRUNE DRAG_SOURCE MAKE_SAMPLES HOARVALE WORK [SCREENSHOT]
# SCREENSHOT, when given, is where a picture of the screen after the first drop goes (ImageMagick's import).
set -euo pipefail
kestrune=$1 drag_source=$2 make_samples=$3 hoarvale=$4 work=$5 screenshot=${6:-}

rm -rf "$work"
mkdir -p "$work"/{home,config,xdg,cache,data,runtime,textures,expected}
chmod 700 "$work/runtime"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=$work/xdg XDG_CACHE_HOME=$work/cache \
  XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
printf '010101s1.bmp\n030507s1.bmp\n' >"$work/list.txt"
"$make_samples" "$work/list.txt" "$work/textures" >/dev/null
printf 'not a bitmap\n' >"$work/textures/notes.txt"
for texture in 010101s1 030507s1; do
  "$hoarvale" convert winter 70 "$work/textures/$texture.bmp" "$work/expected/${texture}_winter.bmp"
  "$hoarvale" convert fall 12 "$work/textures/$texture.bmp" "$work/expected/${texture}_fall.bmp"
done
winter=$work/runtime/hoarvale/tempw.bmp
fall=$work/runtime/hoarvale/tempf.bmp

cleanup() {
  local process
  for process in ${source:-} ${window:-} ${xvfb:-}; do
    kill "$process" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

fail() {
  echo "FAILED: $*" >&2
  echo "-- the window's output:" >&2
  cat "$work/window.log" >&2
  exit 1
}

# The window, centred on the 1024 x 768 screen: its winter preview covers (316..572, 136..392).
(cd "$work/home" && exec "$kestrune") >"$work/window.log" 2>&1 &
window=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Hoarvale for CFS 1\.1$' >/dev/null ||
  fail "the window did not show"

# Drags what the arguments name from the drag source, at the screen's top left, onto the winter preview. The source
# writes what it was told into $work/dropped: copy (taken) or ignore (refused).
drop() {
  "$drag_source" "$@" >"$work/dropped" 2>"$work/drag.log" &
  source=$!
  timeout 30 xdotool search --sync --onlyvisible --name '^drag source$' >/dev/null || fail "the drag source did not show"
  xdotool mousemove 60 40 mousedown 1
  # The pointer moves in steps, so that both sides see it leave the source and enter the window.
  for point in "90 60" "200 120" "350 200" "440 260"; do
    sleep 0.2
    xdotool mousemove $point
  done
  sleep 0.5
  xdotool mouseup 1
  for _ in $(seq 300); do
    [[ -s $work/dropped ]] && break
    sleep 0.1
  done
  [[ -s $work/dropped ]] || fail "the drag of $* did not end: $(cat "$work/drag.log")"
}

# expect_drop WHAT-THE-SOURCE-IS-TOLD TEXTURE-THE-WORK-FILES-HOLD DROPPED...
expect_drop() {
  local told=$1 texture=$2
  shift 2
  local answer
  drop "$@"
  answer=$(<"$work/dropped")
  [[ $answer == "$told" ]] || fail "dropping $* was answered '$answer', not '$told'"
  # The window converts as it takes the drop, before it answers; a little time covers a slow machine.
  for _ in $(seq 100); do
    cmp -s "$fall" "$work/expected/${texture}_fall.bmp" && break
    sleep 0.1
  done
  cmp -s "$fall" "$work/expected/${texture}_fall.bmp" || fail "after dropping $* the fall result is not ${texture}'s"
  kill -0 "$window" 2>/dev/null || fail "the window ended after dropping $*"
  # The source has served the dropped data by now.
  kill "$source"
  wait "$source" 2>/dev/null || true
  echo "dropped $*: $answer, showing $texture"
}

# One texture: opened, and converted as the command line converts it (the first snow of the window's run).
expect_drop copy 010101s1 "$work/textures/010101s1.bmp"
cmp -s "$winter" "$work/expected/010101s1_winter.bmp" || fail "the winter result is not the command line's"
if [[ -n $screenshot ]]; then
  import -window root "$screenshot"
fi
# Two files: the first that is a bitmap opens.
expect_drop copy 030507s1 "$work/textures/notes.txt" "$work/textures/030507s1.bmp"
# A folder is taken as the source folder, which selects nothing: the work files keep what they hold.
expect_drop copy 030507s1 "$work/expected"
# A piece of text is refused, and the window keeps what it shows.
expect_drop ignore 030507s1 --text "$work/textures/010101s1.bmp"
echo "every drop did what it should"
