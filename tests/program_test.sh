#!/usr/bin/env bash
# The whole program as a user runs it: a start-up that fails; then start tessmoldgui, type a
# picture path and a width, click "convert vox file", answer the boxes with the keyboard,
# check the VOX file written beside the picture, convert again over it, close the window,
# expect exit status 0.
# Usage: program_test.sh TESSMOLDGUI WMCLOSE   (needs DISPLAY, xdotool and ImageMagick)
set -uo pipefail
gui=$1
wmclose=$2
title='Three(front,right,rear) images to vox'

source "$(dirname "$0")/shelltest.sh"

# Start-up that fails (here: no display to open) ends with status 1 and says nothing.
out=$(env -u DISPLAY "$gui" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "failed start-up gave status $status"
[ -z "$out" ] || fail "failed start-up said: $out"

# A picture of three opaque 2 x 2 views: the model is a 2 x 2 x 2 block of 8 voxels.
convert -size 6x2 xc:red "$work/car.png" || fail "cannot make the picture"

"$gui" &
pid=$!
openwindow "$title"
[ "$WIDTH"x"$HEIGHT" = 1024x800 ] || fail "window is ${WIDTH}x$HEIGHT"

clickat "$pathfield"
xdotool type --delay 5 "$work/car.png"
clickat "$widthfield"
xdotool type --delay 5 "2"
xdotool key Return
clickat "$convertbutton"
answer convert

vox=$work/car.vox
[ -f "$vox" ] || fail "no $vox"
[ "$(head -c 4 "$vox")" = "VOX " ] || fail "$vox does not start with 'VOX '"
[ "$(stat -c %s "$vox")" -eq $((1096 + 4 * 8)) ] || fail "$vox has $(stat -c %s "$vox") bytes"

# Again: the file exists now, so the question comes first; Return answers Yes, its first button.
printf 'old' >"$vox"
clickat "$convertbutton"
answer waring
answer convert
[ "$(head -c 4 "$vox")" = "VOX " ] || fail "$vox was not written over"
[ "$(ls "$work")" = "$(printf 'car.png\ncar.vox')" ] || fail "unexpected files: $(ls "$work")"

closeandexpectexit0 "$wmclose" "$win"
echo "PASS"
