#!/bin/sh
# Installs the packages, builds Kelbox and runs the example application.
# Without a display the demo writes a screenshot (kelbox-demo.png) instead.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
if [ "${KELBOX_SKIP_DEPS:-0}" != 1 ]; then "$ROOT/scripts/install-deps.sh"; fi
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$ROOT/build" -j "$(nproc 2>/dev/null || echo 2)" --target kelbox_demo
exec "$ROOT/build/examples/kelbox_demo" "$@"
