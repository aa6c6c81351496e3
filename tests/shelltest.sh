# shelltest.sh: what the whole-program shell tests share; sourced, not run.
# A scratch folder $work removed at exit, with the program started as $pid stopped; fail; a
# polling wait and a wait for a process's end; windows found by their exact title; the
# program's window opened, clicked and its boxes answered. A test may redefine cleanup or fail
# after sourcing this: the exit trap calls them by name.
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls `$@` every 0.1 s for up to 30 s (a loaded machine, a sanitizer build, Wine); prints its
# output once it succeeds.
waitfor() {
    local out
    for _ in $(seq 300); do
        if out=$("$@" 2>/dev/null) && [ -n "$out" ]; then
            echo "$out"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Waits up to 10 s for the process $1 to end; fails if it still runs.
waitexit() {
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
findwindow() { xdotool search --name "^$(printf '%s' "$1" | sed 's/[][().*^$]/\\&/g')\$"; }
gone() { if findwindow "$1" >/dev/null 2>&1; then return 1; else echo gone; fi; }

# Where the program places its widgets in the window, x y, the same on both systems.
pathfield="30 25"
reloadbutton="880 20"
widthfield="220 220"
convertbutton="540 110"
# Waits for the one window titled $1 and its widgets: sets win to it and X, Y, WIDTH, HEIGHT
# to its place. The window shows before its widgets do, and a click in between lands on the
# bare window; the white of the path field tells they are there.
openwindow() {
    win=$(waitfor findwindow "$1") || fail "no window titled '$1'"
    [ "$(echo "$win" | wc -l)" -eq 1 ] || fail "more than one window titled '$1'"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    waitfor pathfieldshown >/dev/null || fail "the window titled '$1' shows no path field"
}
pathfieldshown() {
    local x y
    read -r x y <<<"$pathfield"
    import -window root -crop "1x1+$((X + x + 8))+$((Y + y + 6))" -depth 8 txt:- 2>/dev/null | grep -q '#FFFFFF' &&
        echo shown
}
# Clicks a few pixels inside the widget placed at "x y" of the window openwindow found.
clickat() {
    local x y
    read -r x y <<<"$*"
    xdotool mousemove $((X + x + 8)) $((Y + y + 6)) click 1
}
# Waits for the box titled $1, presses Return on its default button, waits until it is gone.
# The box gets the focus first: under Wine it does not take it by itself.
answer() {
    local box
    box=$(waitfor findwindow "$1") || fail "no box titled '$1'"
    xdotool windowfocus --sync "$box" key Return
    waitfor gone "$1" >/dev/null || fail "box '$1' stays"
}

# Asks the window $2 to close through the wmclose helper $1; the program $pid must then end,
# with status 0.
closeandexpectexit0() {
    "$1" "$2" || fail "cannot ask the window to close"
    waitexit "$pid" || fail "the program still runs after its window was closed"
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}
