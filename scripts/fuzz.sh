#!/usr/bin/env bash
# Fuzzes the decoder and mainfunc with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer: installs what is missing, builds into build-fuzz/, writes the
# seed corpus and runs each target for SECONDS (default 60). Fails on any finding; the input
# that caused it is kept in build-fuzz/findings/.
#
#   bash scripts/fuzz.sh [SECONDS]
#
# The corpus grows in build-fuzz/corpus/<target>/ and is kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

bash scripts/deps.sh clang-14 libfuzzer-14-dev libclang-rt-14-dev

builddir=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$builddir" -DTESSMOLD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$builddir" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))"

rm -rf "$builddir/seeds"
"$builddir/tools/makeseeds" "$builddir/seeds"
mkdir -p "$builddir/findings"

# The library's temporary files go to a directory of our own, which must stay empty.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp" MAGICK_TEMPORARY_PATH="$tmp"
source tests/sanitizer/env.sh

for target in fuzz_decode fuzz_mainfunc; do
  corpus="$builddir/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  "$builddir/tests/fuzz/$target" "$corpus" "$builddir/seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$builddir/findings/$target-"
  left="$(find "$tmp" -mindepth 1 -maxdepth 1 -print -quit)"
  if [ -n "$left" ]; then
    echo "fuzz: $target left files in the temporary directory: $left" >&2
    exit 1
  fi
done
