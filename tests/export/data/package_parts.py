#!/usr/bin/env python3
"""Prints each part of a workbook package, one "name<TAB>sha256<TAB>owner"
a line: owner is the 0-based position of the sheet whose part it is or
that alone reaches it through relationships, "-" for the rest."""
import hashlib
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

REL = "{http://schemas.openxmlformats.org/package/2006/relationships}Relationship"
R_ID = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def rels(z, part):
    folder, name = posixpath.split(part)
    path = posixpath.join(folder, "_rels", name + ".rels")
    if path not in z.namelist():
        return {}
    out = {}
    for r in ET.fromstring(z.read(path)).iter(REL):
        if r.get("TargetMode") == "External":
            continue
        target = r.get("Target")
        resolved = target[1:] if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        out[r.get("Id")] = resolved
    return out


def main():
    z = zipfile.ZipFile(sys.argv[1])
    book = [t for t in rels(z, "").values() if t.endswith(".xml") and "workbook" in t][0]
    ids = rels(z, book)
    owners = {}
    sheets = ET.fromstring(z.read(book)).find(MAIN + "sheets")
    reached = {}
    for n, sheet in enumerate(sheets):
        todo, seen = [ids[sheet.get(R_ID)]], set()
        while todo:
            p = todo.pop()
            if p in seen:
                continue
            seen.add(p)
            folder, name = posixpath.split(p)
            seen.add(posixpath.join(folder, "_rels", name + ".rels"))
            todo.extend(rels(z, p).values())
        for p in seen:
            reached.setdefault(p, set()).add(n)
    for p, who in reached.items():
        if len(who) == 1:
            owners[p] = str(next(iter(who)))
    for name in z.namelist():
        print(f"{name}\t{hashlib.sha256(z.read(name)).hexdigest()}\t{owners.get(name, '-')}")


if __name__ == "__main__":
    main()
