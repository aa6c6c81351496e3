#!/usr/bin/env bash
# Start-up's DPI awareness under Wine. Wine makes every process per-monitor aware by itself, so
# the awareness the process reports after start-up (2) cannot tell whether start-up asked for
# it; Wine's relay trace can: GetProcessDpiAwareness of the current process, then
# SetProcessDpiAwareness(2), then SetProcessDPIAware, in that order, before the first window.
# Usage: dpi_test.sh WINDOWPROBE   (needs DISPLAY and wine; WINEPREFIX names the prefix)
set -uo pipefail
probe=$1

source "$(dirname "$0")/../shelltest.sh"
key='HKCU\Software\Wine\Debug'
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    wine reg delete "$key" /v RelayInclude /f >/dev/null 2>&1
    rm -rf "$work"
}

# Trace only these calls, so the trace stays small and the program fast.
traced='shcore.GetProcessDpiAwareness;shcore.SetProcessDpiAwareness;user32.SetProcessDPIAware'
traced+=';user32.CreateWindowExW;user32.CreateWindowExA'
wine reg add "$key" /v RelayInclude /t REG_SZ /f /d "$traced" >/dev/null 2>&1 ||
    fail "cannot set Wine's relay filter"

WINEDEBUG=+relay wine "$probe" >"$work/probe.out" 2>"$work/trace" &
pid=$!
waitfor grep -a '^awareness' "$work/probe.out" >/dev/null
awareness=$(tr -d '\r' <"$work/probe.out" | grep '^awareness')
[ -n "$awareness" ] || fail "the probe did not come up: $(tr -d '\r' <"$work/probe.out")"

calls=$(grep -o 'Call [a-z0-9]*\.[A-Za-z]*([^)]*)' "$work/trace" | head -n 4)
expected='Call shcore.GetProcessDpiAwareness(00000000,*)
Call shcore.SetProcessDpiAwareness(00000002)
Call user32.SetProcessDPIAware()
Call user32.CreateWindowEx*'
# shellcheck disable=SC2053
[[ "$calls" == $expected ]] || fail "the calls of start-up were:
$calls"
[ "$awareness" = "awareness 2" ] || fail "after start-up: $awareness"
echo "PASS"
