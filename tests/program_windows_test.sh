#!/usr/bin/env bash
# The Windows program as a user runs it, under Wine: install the shipped folder, type a
# Windows path (drive letter, backslashes, non-ASCII letters) of a picture, reload, type the
# width, click "convert vox file", answer the boxes with the keyboard; the VOX file beside the
# picture must hold the same bytes as this machine's own build writes for that picture; then
# convert again over it, close the window, expect exit status 0.
# Usage: program_windows_test.sh BUILD-WIN CONVERTPICTURE WMCLOSE PICTURE W1
#   BUILD-WIN       the Windows build folder, installed with cmake --install
#   CONVERTPICTURE  this machine's converter (tests/convertpicture of the native build)
#   WMCLOSE         tests/wmclose of the native build
# Needs DISPLAY, wine and xdotool; WINEPREFIX names a prefix whose wineserver may be running.
set -uo pipefail
buildwin=$1
convertpicture=$2
wmclose=$3
picture=$4
w1=$5
title='Three(front,right,rear) images to vox'

source "$(dirname "$0")/shelltest.sh"

# The shipped folder holds the program, Tcl's and Tk's DLLs and their script libraries only.
cmake --install "$buildwin" --prefix "$work/app" --strip >/dev/null || fail "cannot install $buildwin"
[ "$(ls "$work/app" | tr '\n' ' ')" = "tcl8.6 tcl86.dll tessmoldgui.exe tk8.6 tk86.dll " ] ||
    fail "the folder holds: $(ls "$work/app" | tr '\n' ' ')"
# ... and the libraries only scripts, message catalogues, encodings and time zones.
extra=$(cd "$work/app" && find tcl8.6 tk8.6 -type f ! -name '*.tcl' ! -name '*.msg' ! -name '*.enc' \
    ! -name tclIndex ! -path 'tcl8.6/tzdata/*' | head -n 5)
[ -z "$extra" ] || fail "the libraries hold more than the program needs: $extra"

mkdir "$work/Jörg" "$work/native"
cp "$picture" "$work/Jörg/häus ü.png"
cp "$picture" "$work/native/p.png"
"$convertpicture" "$work/native/p.png" "$work/native/p.vox" "$w1" 1 0 || fail "native conversion failed"

# Started from another folder, with no Tcl variables in the environment: the folder finds its own.
(cd / && exec env -u TCL_LIBRARY -u TK_LIBRARY -u WINEPATH wine "$work/app/tessmoldgui.exe") &
pid=$!
openwindow "$title"

winpicture="$(winepath -w "$work" 2>/dev/null)\\Jörg\\häus ü.png"
case "$winpicture" in [A-Z]:\\*) ;; *) fail "no Windows path for $work: $winpicture" ;; esac
clickat "$pathfield"
xdotool type --delay 20 "$winpicture"
clickat "$reloadbutton"
clickat "$widthfield"
xdotool type --delay 20 "$w1"
xdotool key Return
clickat "$convertbutton"
answer convert

vox="$work/Jörg/häus ü.vox"
[ -f "$vox" ] || fail "no $vox; the folder holds: $(ls "$work/Jörg" | tr '\n' ' ')"
cmp "$vox" "$work/native/p.vox" || fail "$vox differs from the native build's file"

# Again: the file exists now, so the question comes first; Return answers Yes, its first button.
printf 'old' >"$vox"
clickat "$convertbutton"
answer waring
answer convert
cmp "$vox" "$work/native/p.vox" || fail "$vox was not written over with the same bytes"
[ "$(ls "$work/Jörg" | tr '\n' '/')" = "häus ü.png/häus ü.vox/" ] ||
    fail "unexpected files: $(ls "$work/Jörg" | tr '\n' ' ')"

closeandexpectexit0 "$wmclose" "$win"
echo "PASS"
