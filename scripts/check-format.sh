#!/bin/sh
# Checks the lines changed since BASE against .clang-format; older code is
# left as it is until someone touches it.
#   scripts/check-format.sh [BASE]   (default: the commit in .ci/format-base,
#                                    else the commit before .clang-format came)
#   scripts/check-format.sh --fix [BASE]   rewrites the changed lines instead
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
FIX=""
if [ "${1:-}" = "--fix" ]; then FIX="-i"; shift; fi
BASE=${1:-}
# Lines changed before the commit named in .ci/format-base passed this check
# when they landed: a clean clone starts from there instead of reading the
# whole history again.
if [ -z "$BASE" ] && [ -f .ci/format-base ]; then
  kept=$(sed -n '1{s/[^0-9a-f]//g;p;}' .ci/format-base)
  if [ -n "$kept" ] && git rev-parse -q --verify "$kept^{commit}" >/dev/null 2>&1; then BASE=$kept; fi
fi
if [ -z "$BASE" ]; then
  added=$(git log --diff-filter=A -1 --format=%H -- .clang-format 2>/dev/null || true)
  if [ -z "$added" ] || ! git rev-parse -q --verify "$added^" >/dev/null 2>&1; then
    echo "no history before .clang-format in this clone: format check skipped"
    exit 0
  fi
  BASE="$added^"
fi
DIFF_TOOL=$(command -v clang-format-diff || command -v clang-format-diff-14 || true)
if [ -z "$DIFF_TOOL" ]; then
  echo "clang-format-diff not installed: format check skipped"
  exit 0
fi
out=$(git diff -U0 --no-color "$BASE" -- '*.cpp' '*.h' | "$DIFF_TOOL" -p1 $FIX)
if [ -n "$out" ] && [ -z "$FIX" ]; then
  printf '%s\n' "$out"
  echo "changed lines do not match .clang-format (scripts/check-format.sh --fix rewrites them)"
  exit 1
fi
