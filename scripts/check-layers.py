#!/usr/bin/env python3
"""Fails when a library file includes a header from a layer above its own.

Layers, bottom up (a file may include from its own layer or any below):
  0 platform/rtl, resources
  1 platform/graphics
  2 platform/windows
  3 platform/controls
  4 platform/data, platform/printing
  5 engines, content
  6 grid (cellmodel, core, interaction and data are one layer)
  7 print, dialogs, designer
Tests, benchmarks, fuzz targets and examples sit above everything.

Usage: check-layers.py [ROOT]   exit 0 when clean, 1 when an include goes up.
"""
import os
import re
import sys

LAYERS = [
    ("platform/rtl", 0), ("resources", 0),
    ("platform/graphics", 1),
    ("platform/windows", 2),
    ("platform/controls", 3),
    ("platform/data", 4), ("platform/printing", 4),
    ("engines", 5), ("content", 5),
    ("grid", 6),
    ("print", 7), ("dialogs", 7), ("designer", 7),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    for prefix, rank in LAYERS:
        if path == prefix or path.startswith(prefix + "/"):
            return rank, prefix
    return None, None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    bad = []
    for prefix, _ in LAYERS:
        top = os.path.join(root, prefix)
        for dirpath, _, files in os.walk(top):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                rank, _ = layer_of(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        trank, tprefix = layer_of(target)
                        if trank is not None and trank > rank:
                            bad.append(f"{rel}:{number}: includes {target} ({tprefix} is above this layer)")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) from a higher layer")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
