#!/usr/bin/env bash
# Installs what is missing, builds into build/ and runs the whole test suite.
# Without a display it starts its own Xvfb for the window tests.
# --sanitize builds into build-asan with AddressSanitizer and UndefinedBehaviorSanitizer.
# Without --sanitize it then builds the Windows program and runs its tests under Wine
# (scripts/windows.sh --test, into build-win/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test

builddir=build
cmakeflags=()
if [ "${1:-}" = "--sanitize" ]; then
  builddir=build-asan
  cmakeflags=(-DTESSMOLD_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  source tests/sanitizer/env.sh
fi

cmake -S . -B "$builddir" "${cmakeflags[@]}"
cmake --build "$builddir" -j"$(nproc)"

xvfbpid=""
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfbpid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  trap '[ -n "$xvfbpid" ] && kill "$xvfbpid" 2>/dev/null || true' EXIT
fi

ctest --test-dir "$builddir" --output-on-failure -j"$(nproc)"
if [ "${1:-}" != "--sanitize" ]; then
  bash scripts/windows.sh --test
fi
