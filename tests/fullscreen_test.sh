#!/usr/bin/env bash
# Fullscreen on an X server with no window manager (a kiosk, a bare X
# session): the window must cover the screen, so that the picture is not
# cropped, and F11 must give the window back its size and take it again.
# Usage: fullscreen_test.sh BUILD_DIR. Exits 77 (skipped) without an X
# server to start.
set -euo pipefail
build=$1
for tool in Xvfb xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb="" game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display and writes its number.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=:$(head -n 1 "$work/display")

geometry() {  # the game window's WIDTHxHEIGHT+X+Y
  xwininfo -root -tree | awk '/"gzorb": \("gzorb"/ {print $(NF-1); exit}'
}
wait_for() {  # GEOMETRY-PATTERN WHAT
  for _ in $(seq 100); do
    [[ "$(geometry)" == $1 ]] && return 0
    sleep 0.05
  done
  echo "FAIL: $2: the window is $(geometry)"
  exit 1
}

(cd "$work" && SDL_AUDIODRIVER=dummy exec "$build/gzorb" --fullscreen --mute) &
game=$!
wait_for "1024x768+0+0" "started fullscreen"
xdotool search --name '^gzorb$' key F11
wait_for "640x480+*" "F11 left fullscreen"
xdotool search --name '^gzorb$' key F11
wait_for "1024x768+0+0" "F11 went back to fullscreen"
echo "ok: fullscreen covers the screen, F11 leaves and enters it"
