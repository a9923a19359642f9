"""Writes the files of one of the README's programs into a directory.

Each file is the fenced block that follows a line
    <!-- PROGRAM: NAME -->
in the README (a blank line between them is allowed); PROGRAM is
"quickstart" unless --program names another. Every name must be marked
once per program and be followed by a fenced block, so that an edit that
loses a marker or a fence fails here instead of building something else.
    readme_program.py [--program PROGRAM] README.md OUTDIR NAME...
"""
import pathlib
import re
import sys

def blocks(lines, program):
    marker = re.compile(r"^<!--\s*" + re.escape(program) + r":\s*(\S+)\s*-->\s*$")
    found = {}
    i = 0
    while i < len(lines):
        m = marker.match(lines[i])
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
    args = sys.argv[1:]
    program = "quickstart"
    if args[:1] == ["--program"] and len(args) > 1:
        program, args = args[1], args[2:]
    if len(args) < 3:
        sys.exit(__doc__)
    readme, out, names = pathlib.Path(args[0]), pathlib.Path(args[1]), args[2:]
    found = blocks(readme.read_text(encoding="utf-8").splitlines(), program)
    missing = [n for n in names if n not in found]
    if missing:
        sys.exit(f"the README has no {program} block for {', '.join(missing)}")
    out.mkdir(parents=True, exist_ok=True)
    for name in names:
        (out / name).write_text(found[name], encoding="utf-8")


if __name__ == "__main__":
    main()
