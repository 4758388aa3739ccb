#!/usr/bin/env bash
# Builds everything and runs every test. --sanitize does the same under ASan and UBSan; --tsan runs
# the tests that start threads under ThreadSanitizer.
# The tests run with a private temporary folder, which must be empty afterwards: a test that leaves
# a file behind fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
setup=()
filter=()
# The long rides: each stage to its clear, the whole game played and watched, its sound, and the
# person rider's tables, tens of minutes of play each. Under the sanitizers they would take longer
# than CI may, and the code they play is the code the shorter scenario tests play there.
long='StageRide\.|WholeGameRun\.TheWholeGame|SoundMixRun\.|PersonRide\.'
case "${1:-}" in
  "") ;;
  --sanitize) dir=build-asan; setup=(--clang); filter=(-E "$long") ;;
  # The long single-threaded rides add nothing under ThreadSanitizer that the shorter whole-program
  # runs (the same loading thread) do not; the plain build runs them.
  --tsan) dir=build-tsan; setup=(--clang); filter=(-E "BusyFrames\.|WholeGameRun\.FiveShort|$long") ;;
  *) echo "usage: test.sh [--sanitize | --tsan]" >&2; exit 2 ;;
esac
bash scripts/setup.sh "${setup[@]}"
bash scripts/build.sh "$@"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
scratch=$(mktemp -d)
status=0
TMPDIR="$scratch" XDG_RUNTIME_DIR="$scratch" \
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 300 "${filter[@]}" || status=$?
# The person rider's tables and her time to clear the game, from the tests' output (ctest keeps the
# output of the tests that passed only in its log).
if [ ${#filter[@]} -eq 0 ] && [ -f "$dir/Testing/Temporary/LastTest.log" ]; then
  bash scripts/ride-tables.sh "$dir/Testing/Temporary/LastTest.log"
fi
if [ -n "$(ls -A "$scratch")" ]; then
  echo "tests left files behind in their temporary folder:" >&2
  ls -A "$scratch" >&2
  status=1
fi
rm -rf "$scratch"
exit "$status"
