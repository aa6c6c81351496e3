# shelltest.sh: what the whole-program shell tests share; sourced, not run.
# A scratch folder $work removed at exit, with the program started as $pid stopped; fail; a
# polling wait; windows found by their exact title. A test may redefine cleanup or fail after
# sourcing this: the exit trap calls them by name.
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
findwindow() { xdotool search --name "^$(printf '%s' "$1" | sed 's/[][().*^$]/\\&/g')\$"; }
gone() { if findwindow "$1" >/dev/null 2>&1; then return 1; else echo gone; fi; }

# Asks the window $2 to close through the wmclose helper $1; the program $pid must then end,
# with status 0.
closeandexpectexit0() {
    "$1" "$2" || fail "cannot ask the window to close"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program still runs after its window was closed"
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status"
}
