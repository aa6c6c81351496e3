# env.sh: the sanitizers' settings for the tests and the fuzzers; sourced from the project's
# root (scripts/test.sh --sanitize, scripts/fuzz.sh, or by hand before running a target).
# Leaks inside the libraries (fontconfig, ImageMagick) are theirs, not ours: lsan.supp beside
# this file. Whole stacks on allocation, so that the suppressions can see the frames of the
# image library, which has no frame pointers.
export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
