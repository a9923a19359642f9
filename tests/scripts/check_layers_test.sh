#!/bin/sh
# The layer check passes a clean tree and fails one where a platform file
# includes the grid.
set -u
ROOT=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/rtl" "$tree/grid/core" "$tree/engines/zlib"
printf '#include "platform/rtl/Types.h"\n' > "$tree/grid/core/Down.cpp"
printf '#include "platform/rtl/Types.h"\n' > "$tree/engines/zlib/Down.cpp"
python3 "$ROOT/scripts/check-layers.py" "$tree" || { echo "a clean tree was refused"; exit 1; }
printf '#include "grid/core/KelGrid.h"\n' > "$tree/platform/rtl/Up.h"
out=$(python3 "$ROOT/scripts/check-layers.py" "$tree")
if [ $? -ne 1 ]; then echo "a planted upward include passed"; exit 1; fi
case "$out" in
  *"platform/rtl/Up.h:1: includes grid/core/KelGrid.h"*) ;;
  *) echo "the report does not name the include: $out"; exit 1 ;;
esac
echo ok
