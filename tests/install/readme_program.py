"""Writes the README's quick-start files into a directory.

Each file is the fenced block that follows a line
    <!-- quickstart: NAME -->
in the README (a blank line between them is allowed). Every name must be
marked once and be followed by a fenced block, so that an edit that loses a
marker or a fence fails here instead of building something else.
    readme_program.py README.md OUTDIR NAME...
"""
import pathlib
import re
import sys

MARKER = re.compile(r"^<!--\s*quickstart:\s*(\S+)\s*-->\s*$")


def blocks(lines):
    found = {}
    i = 0
    while i < len(lines):
        m = MARKER.match(lines[i])
        i += 1
        if not m:
            continue
        name = m.group(1)
        if name in found:
            sys.exit(f"the README marks {name} twice")
        while i < len(lines) and not lines[i].strip():
            i += 1
        if i >= len(lines) or not lines[i].startswith("```"):
            sys.exit(f"the README's {name} marker is not followed by a fenced block")
        fence = re.match(r"^`+", lines[i]).group(0)
        start = i + 1
        i = start
        while i < len(lines) and lines[i].rstrip() != fence:
            i += 1
        if i >= len(lines):
            sys.exit(f"the README's {name} block is not closed")
        found[name] = "".join(line + "\n" for line in lines[start:i])
        i += 1
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    readme, out, names = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3:]
    found = blocks(readme.read_text(encoding="utf-8").splitlines())
    missing = [n for n in names if n not in found]
    if missing:
        sys.exit(f"the README has no quick-start block for {', '.join(missing)}")
    out.mkdir(parents=True, exist_ok=True)
    for name in names:
        (out / name).write_text(found[name], encoding="utf-8")


if __name__ == "__main__":
    main()
