#!/usr/bin/env bash
# Real file drops under Wine: a second Windows program (dragsource.exe) drags files with the
# mouse, moved by xdotool, onto the program's window (windowprobe.exe, which reports the path
# field and each new preview). Drops onto the empty preview frame, the path field, the preview
# canvas and the canvas that replaced it must each put the Windows path, in UTF-8, into the path
# field and preview it; two files at once arrive as one Tcl list; a picture the preview refuses
# shows its message without holding the drag source; a bare part of the window takes nothing.
# Usage: drop_test.sh WINDOWPROBE DRAGSOURCE   (needs DISPLAY, wine, xdotool, ImageMagick)
set -uo pipefail
probe=$1
source=$2

source "$(dirname "$0")/../shelltest.sh"
fail() {
    echo "FAIL: $*" >&2
    echo "--- probe said:" >&2
    tr -d '\r' <"$work/probe.out" >&2
    exit 1
}
said() { tr -d '\r' <"$work/probe.out"; }
# The probe's line about `what` ("widget .txtbox1", "field", "preview"), the last one said.
lastline() { said | grep -a -- "^$1" | tail -n 1; }
# The count of lines starting with `what`.
count() { said | grep -a -c -- "^$1"; }
# Succeeds once the probe has said `what` more than `n` times.
more() { [ "$(count "$1")" -gt "$2" ] && echo yes; }

# Drags the files "${@:3}" from dragsource.exe to the screen point ($1, $2); prints what the
# drag source reports at its end ("dropped" or "not dropped").
drag() {
    local x=$1 y=$2
    shift 2
    rm -f "$work/source.out"
    wine "$source" 1100 20 "$@" >"$work/source.out" 2>/dev/null &
    local spid=$!
    local place
    place=$(waitfor head -n 1 "$work/source.out") || fail "the drag source did not come up"
    read -r sx sy sw sh <<<"$(echo "$place" | tr -d '\r')"
    local x0=$((sx + sw / 2)) y0=$((sy + sh / 2))
    local moves=(mousemove "$x0" "$y0" sleep 0.2 mousedown 1 sleep 0.2)
    for i in $(seq 12); do
        moves+=(mousemove $((x0 + (x - x0) * i / 12)) $((y0 + (y - y0) * i / 12)) sleep 0.05)
    done
    xdotool "${moves[@]}" sleep 0.3 mouseup 1 || fail "xdotool failed"
    waitexit "$spid" || { kill "$spid"; fail "the drag source did not end"; }
    wait "$spid"
    tr -d '\r' <"$work/source.out" | sed -n 2p
}
centre() {  # the screen point in the middle of "X Y WIDTH HEIGHT"
    read -r x y w h <<<"$1"
    echo "$((x + w / 2)) $((y + h / 2))"
}

# Drops files at a point (dropandexpect WHAT TEXT COLOUR X Y FILE...) and expects the path
# field to say TEXT and a new preview whose picture has COLOUR; sets canvas (its name) and
# canvasplace (X Y WIDTH HEIGHT).
canvas=""
canvasplace=""
dropandexpect() {
    local what=$1 text=$2 colour=$3
    shift 3
    local fields previews
    fields=$(count field)
    previews=$(count preview)
    local result
    result=$(drag "$@") || exit 1
    [ "$result" = dropped ] || fail "drop onto $what: the drag source says '$result'"
    waitfor more field "$fields" >/dev/null || fail "drop onto $what: the path field did not change"
    [ "$(lastline field)" = "field $text" ] || fail "drop onto $what: $(lastline field)"
    waitfor more preview "$previews" >/dev/null || fail "drop onto $what: no new preview"
    local x y w h r g b
    read -r _ canvas x y w h r g b <<<"$(lastline preview)"
    canvasplace="$x $y $w $h"
    [ "$r $g $b" = "$colour" ] || fail "drop onto $what: $(lastline preview)"
}

# Told apart by colour; the first one's name has blanks and letters beyond ASCII.
mkdir "$work/Jörg" "$work/pics"
convert -size 48x16 'xc:rgb(10,60,30)' "$work/Jörg/häus ü.png" || fail "cannot make the pictures"
convert -size 48x16 'xc:rgb(250,60,30)' "$work/pics/second.png" || fail "cannot make the pictures"
first=$(winepath -w "$work/Jörg/häus ü.png")
second=$(winepath -w "$work/pics/second.png")
case "$first" in [A-Z]:\\*) ;; *) fail "winepath gave '$first'" ;; esac

wine "$probe" >"$work/probe.out" 2>"$work/probe.err" &
pid=$!
waitfor lastline "widget .labelframe1" >/dev/null || fail "the window did not come up"
win=$(lastline "widget \. " | cut -d' ' -f3-)
field=$(lastline "widget .txtbox1" | cut -d' ' -f3-)
frame=$(lastline "widget .labelframe1" | cut -d' ' -f3-)

# shellcheck disable=SC2046
dropandexpect "the empty preview frame" "$first" "10 60 30" $(centre "$frame") "$first"
dropandexpect "the path field" "$second" "250 60 30" $(centre "$field") "$second"
old=$canvas
dropandexpect "the preview canvas" "$first" "10 60 30" $(centre "$canvasplace") "$first"
[ "$canvas" != "$old" ] || fail "the drop onto the canvas did not make a new one"
dropandexpect "the canvas that replaced it" "$second" "250 60 30" $(centre "$canvasplace") "$second"

# Two files at once: the path field gets the whole list, and the preview stays.
fields=$(count field)
previews=$(count preview)
result=$(drag $(centre "$field") "$first" "$second") || exit 1
[ "$result" = dropped ] || fail "drop of two files: the drag source says '$result'"
waitfor more field "$fields" >/dev/null || fail "drop of two files: the path field did not change"
[ "$(lastline field)" = "field {$first} {$second}" ] || fail "drop of two files: $(lastline field)"

# A picture too wide to preview: its message comes up once the drop has ended, so the drag
# source is not held while the message shows.
convert -size 800x10 xc:blue "$work/pics/wide.png" || fail "cannot make the pictures"
wide=$(winepath -w "$work/pics/wide.png")
fields=$(count field)
result=$(drag $(centre "$field") "$wide") || exit 1
[ "$result" = dropped ] || fail "drop of a wide picture: the drag source says '$result'"
box=$(waitfor findwindow error) || fail "drop of a wide picture: no message"
xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
waitfor gone error >/dev/null || fail "drop of a wide picture: the message stays"
waitfor more field "$fields" >/dev/null || fail "drop of a wide picture: the path field did not change"
[ "$(lastline field)" = "field $wide" ] || fail "drop of a wide picture: $(lastline field)"

# A bare part of the window takes no drop.
fields=$(count field)
read -r wx wy _ _ <<<"$win"
result=$(drag $((wx + 950)) $((wy + 750)) "$first") || exit 1
[ "$result" = "not dropped" ] || fail "a bare part of the window took the drop: '$result'"
sleep 0.5
[ "$(count field)" -eq "$fields" ] || fail "a drop onto a bare part changed the path field: $(lastline field)"
[ "$(count preview)" -eq "$previews" ] || fail "a failed preview or a bare drop made a preview"
echo "PASS"
