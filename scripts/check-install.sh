#!/bin/sh
# Installs a release build into a scratch prefix, compiles every installed
# header on its own (so no public header leans on one that is not
# installed), then builds and runs a small program against the package, and
# the README's programs (the quick start, binding a table, the common
# tasks) as the README shows them.
#   scripts/check-install.sh [BUILD_DIR]   (default: build)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The prefix the README installs to, $HOME/kelbox, with HOME in WORK.
PREFIX="$WORK/home/kelbox"
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null
mkdir -p "$WORK/consumer"
{
  cd "$PREFIX/include/kelbox"
  find . -name '*.h' | sort | sed 's#^\./#\#include "#; s#$#"#'
} > "$WORK/consumer/all_headers.cpp"
cmake -S "$ROOT/tests/install" -B "$WORK/consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
# each header alone first: a missing include shows here, not hidden by the
# others; the headers are independent, so they compile side by side
QT_FLAGS=$(pkg-config --cflags Qt6Widgets 2>/dev/null || echo -I/usr/include/x86_64-linux-gnu/qt6 -I/usr/include/x86_64-linux-gnu/qt6/QtCore -I/usr/include/x86_64-linux-gnu/qt6/QtGui -I/usr/include/x86_64-linux-gnu/qt6/QtWidgets)
export QT_FLAGS
INCLUDE="$PREFIX/include/kelbox"
export INCLUDE
(cd "$INCLUDE" && find . -name '*.h' | sed 's#^\./##' | sort) |
  xargs -P "$(nproc 2>/dev/null || echo 2)" -I{} sh -c '
    printf "#include \"%s\"\n" "$1" |
      c++ -std=c++20 -fsyntax-only -x c++ -I"$INCLUDE" $QT_FLAGS -fPIC - ||
      { echo "installed header $1 does not compile on its own"; exit 1; }' sh {} ||
  exit 1
cmake --build "$WORK/consumer" >"$WORK/consumer.log" 2>&1 || { cat "$WORK/consumer.log"; echo "the consumer does not build"; exit 1; }
LD_LIBRARY_PATH="$PREFIX/lib:$PREFIX/lib64:${LD_LIBRARY_PATH:-}" QT_QPA_PLATFORM=offscreen "$WORK/consumer/consumer"

# The README's program: its files and build commands taken from the README's
# marked blocks, built and run in a project directory of its own, warnings as
# errors, offscreen so that it writes its files and exits; then what it
# wrote is read back by other programs.
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=python3
QS="$WORK/quickstart"
"$PYTHON" "$ROOT/tests/install/readme_program.py" "$ROOT/README.md" "$QS" CMakeLists.txt main.cpp build.sh
(cd "$QS" && HOME="$WORK/home" CXXFLAGS="-Wall -Wextra -Werror" QT_QPA_PLATFORM=offscreen sh -eu build.sh) \
  >"$WORK/quickstart.log" 2>&1 || { cat "$WORK/quickstart.log"; echo "the README's program does not build or run"; exit 1; }
LD_LIBRARY_PATH="$PREFIX/lib:$PREFIX/lib64:${LD_LIBRARY_PATH:-}" QT_QPA_PLATFORM=offscreen \
  "$WORK/consumer/read_grid" "$QS/fruit.kld" >"$WORK/fruit.txt"
"$PYTHON" "$ROOT/tests/install/check_quickstart.py" "$QS" "$WORK/fruit.txt" "$WORK/quickstart.log"
echo "the README's program builds, runs and writes what it says"

# The README's binding program, likewise: what it prints of the grid's rows
# and of the table afterwards is what the README says.
BD="$WORK/binding"
"$PYTHON" "$ROOT/tests/install/readme_program.py" --program binding "$ROOT/README.md" "$BD" CMakeLists.txt main.cpp build.sh
(cd "$BD" && HOME="$WORK/home" CXXFLAGS="-Wall -Wextra -Werror" QT_QPA_PLATFORM=offscreen sh -eu build.sh) \
  >"$WORK/binding.log" 2>&1 || { cat "$WORK/binding.log"; echo "the README's binding program does not build or run"; exit 1; }
printf 'Apples 12\nPears 25\nPlums 7\nin the table: Pears 25\n' >"$WORK/binding.want"
grep -E '^(Apples|Pears|Plums|in the table:) ' "$WORK/binding.log" >"$WORK/binding.got" || true
cmp -s "$WORK/binding.want" "$WORK/binding.got" ||
  { cat "$WORK/binding.log"; echo "the README's binding program printed other rows than the README says"; exit 1; }
echo "the README's binding program builds, runs and writes its edit to the table"

# The README's common tasks, likewise: one file per task and the program
# that runs them, which must print exactly the lines the README shows.
TK="$WORK/tasks"
"$PYTHON" "$ROOT/tests/install/readme_program.py" --program tasks "$ROOT/README.md" "$TK" CMakeLists.txt main.cpp \
  edits.cpp titles.cpp choices.cpp sort.cpp filter.cpp build.sh output.txt
(cd "$TK" && HOME="$WORK/home" CXXFLAGS="-Wall -Wextra -Werror" QT_QPA_PLATFORM=offscreen sh -eu build.sh) \
  >"$WORK/tasks.log" 2>&1 || { cat "$WORK/tasks.log"; echo "the README's common tasks do not build or run"; exit 1; }
(cd "$TK" && LD_LIBRARY_PATH="$PREFIX/lib:$PREFIX/lib64:${LD_LIBRARY_PATH:-}" QT_QPA_PLATFORM=offscreen ./build/tasks) \
  >"$WORK/tasks.got" 2>"$WORK/tasks.err" || { cat "$WORK/tasks.err"; echo "the README's common tasks fail"; exit 1; }
cmp -s "$TK/output.txt" "$WORK/tasks.got" ||
  { diff "$TK/output.txt" "$WORK/tasks.got"; echo "the README's common tasks print other lines than the README says"; exit 1; }
echo "the README's common tasks build, run and print what the README says"
