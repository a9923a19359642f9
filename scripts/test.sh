#!/bin/sh
# Installs the packages, builds Kelbox and runs every test.
#   scripts/test.sh              release build in build/
#   scripts/test.sh --sanitize   debug build with AddressSanitizer and
#                                UndefinedBehaviorSanitizer in build-sanitize/
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/ of only
#                                the tests whose code runs threads, and only
#                                those tests of them
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
MODE=${1:-release}
if [ "${KELBOX_SKIP_DEPS:-0}" != 1 ]; then "$ROOT/scripts/install-deps.sh"; fi
JOBS=$(nproc 2>/dev/null || echo 2)
# CI sets KELBOX_WERROR=1 so that a warning fails the build
WERROR="-DKELBOX_WERROR=${KELBOX_WERROR:-OFF}"
export QT_QPA_PLATFORM=offscreen
# The build compiles through ccache when it is installed (KELBOX_CCACHE);
# paths relative to the checkout let another clone of it share the hits.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
if [ "$MODE" = "--tsan" ]; then
  BUILD="$ROOT/build-tsan"
  EXTRA=""
  if command -v clang++ >/dev/null 2>&1; then
    EXTRA="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
  fi
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELBOX_TSAN=ON \
        -DKELBOX_BUILD_BENCH=OFF -DKELBOX_BUILD_EXAMPLES=OFF $WERROR $EXTRA
  # The programs with code that runs threads: the small-block pools and page
  # providers, grid files inflated and deflated beside their reading and
  # writing, sorts on helper threads, GIF painters and the message queue.
  cmake --build "$BUILD" -j "$JOBS" --target test_rtl test_data test_sortfilter test_content test_windows
  # Qt is not instrumented: tests/tsan.supp names the reports that lie
  # wholly inside it. Any other report fails its test.
  export TSAN_OPTIONS="suppressions=$ROOT/tests/tsan.supp:second_deadlock_stack=1:history_size=4"
  ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" \
        --timeout 600 -R '^((SmallBlocks|LargeBuffers|GridStream|GridStreamSave|GridStreamDamage|ParallelSave|StreamedOpen|GifPainter|Threads)\.|GridSort\.LargeSorts)'
  exit 0
fi
if [ "$MODE" = "--sanitize" ]; then
  BUILD="$ROOT/build-sanitize"
  # With clang the same build also gives the libFuzzer targets (.ci/fuzz).
  EXTRA=""
  if command -v clang++ >/dev/null 2>&1; then
    EXTRA="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKELBOX_BUILD_FUZZ=ON"
  fi
  # shellcheck disable=SC2086
  # Each test program runs as one process: the release run keeps every
  # case apart, and starting a sanitized program for each of two thousand
  # cases cost four times what the cases themselves cost.
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELBOX_SANITIZE=ON \
        -DKELBOX_TEST_PER_PROGRAM=ON -DKELBOX_BUILD_BENCH=OFF -DKELBOX_BUILD_EXAMPLES=OFF $WERROR $EXTRA
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
else
  BUILD="$ROOT/build"
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release $WERROR
fi
cmake --build "$BUILD" -j "$JOBS"
# The data-access tests also run against PostgreSQL: a cluster of our own
# unless the caller (CI) already started one.
if [ -z "${KELBOX_PG_URL:-}" ] && ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  eval "$("$ROOT/scripts/pg-test-server.sh" start)"
  trap '"$ROOT/scripts/pg-test-server.sh" stop' EXIT
fi
# A hung test fails after ten minutes instead of eating the CI's time; the
# slowest ones (LibreOffice round trips) took three minutes on a busy machine.
# The sanitizer run leaves out the tests whose time goes into LibreOffice
# reading or writing files: the release run has them, our writers and
# readers run under the sanitizers in the other tests and in the fuzzers,
# and they would cost two minutes of a two-core machine.
# A whole sanitized program gets half an hour.
TIMEOUT=600
if [ "$MODE" = "--sanitize" ]; then
  export GTEST_FILTER="-*LibreOffice*"
  TIMEOUT=1800
fi
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout "$TIMEOUT"
