#!/usr/bin/env python3
"""Prints what openpyxl reads from a workbook, one "key<TAB>value" a line.

Keys: "sheets", and for the sheet given by index (default or -1: the last;
"all": every sheet, each key after "<index>:"; with "--computed" formula
cells give the values the file holds) its
"freeze", "merges", "col.<L>.width", "col.<L>.hidden", "row.<N>.height",
"row.<N>.hidden", "image.<n>.from" and "image.<n>.to" (column, row
and offsets of a picture's anchor), the page set-up ("page.<attribute>", "margin.<side>",
"header.<section>", "footer.<section>", "titles.rows", "titles.cols") and,
for every cell that holds a value or a style,
"<ref>.<attribute>".
"""
import sys

import openpyxl


def colour(c):
    if c is None or c.rgb is None or not isinstance(c.rgb, str):
        return ""
    return c.rgb[-6:]


def main():
    book = openpyxl.load_workbook(sys.argv[1], data_only="--computed" in sys.argv)
    which = sys.argv[2] if len(sys.argv) > 2 else "-1"
    if which == "all":
        print(f"sheets\t{','.join(book.sheetnames)}")
        for index, ws in enumerate(book.worksheets):
            for key, value in describe(ws):
                print(f"{index}:{key}\t{value}".replace("\n", "\\n"))
        return
    index = int(which)
    if index < 0:
        index = len(book.worksheets) - 1
    for key, value in [("sheets", ",".join(book.sheetnames))] + describe(book.worksheets[index]):
        print(f"{key}\t{value}".replace("\n", "\\n"))


def describe(ws):
    out = [("freeze", ws.freeze_panes or "")]
    out.append(("merges", ",".join(sorted(str(m) for m in ws.merged_cells.ranges))))
    for key, dim in ws.column_dimensions.items():
        out.append((f"col.{key}.width", f"{dim.width:g}"))
        out.append((f"col.{key}.hidden", str(bool(dim.hidden))))
    for key, dim in ws.row_dimensions.items():
        if dim.height is not None:
            out.append((f"row.{key}.height", f"{dim.height:g}"))
        out.append((f"row.{key}.hidden", str(bool(dim.hidden))))
    setup = ws.page_setup
    out.append(("page.paper", str(setup.paperSize or "")))
    out.append(("page.orientation", setup.orientation or ""))
    out.append(("page.scale", str(setup.scale or "")))
    options = ws.print_options
    out.append(("page.hcenter", str(bool(options.horizontalCentered))))
    out.append(("page.vcenter", str(bool(options.verticalCentered))))
    out.append(("page.gridlines", str(bool(options.gridLines))))
    for side in ("left", "right", "top", "bottom"):
        out.append((f"margin.{side}", f"{getattr(ws.page_margins, side):.4f}"))
    for name, part in (("header", ws.oddHeader), ("footer", ws.oddFooter)):
        for section in ("left", "center", "right"):
            out.append((f"{name}.{section}", getattr(part, section).text or ""))
    out.append(("titles.rows", ws.print_title_rows or ""))
    out.append(("titles.cols", ws.print_title_cols or ""))
    for n, image in enumerate(ws._images):
        anchor = image.anchor
        for end in ("_from", "to"):
            m = getattr(anchor, end, None)
            if m is not None:
                out.append((f"image.{n}.{end.strip('_')}", f"{m.col},{m.row},{m.colOff},{m.rowOff}"))
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            ref = c.coordinate
            out.append((f"{ref}.value", "" if c.value is None else str(c.value)))
            out.append((f"{ref}.type", c.data_type))
            out.append((f"{ref}.format", c.number_format))
            f = c.font
            out.append((f"{ref}.font", f"{f.name}|{(f.sz or 0):g}|{'b' if f.b else ''}{'i' if f.i else ''}"
                        f"{'s' if f.strike else ''}{'uu' if f.u == 'double' else 'u' if f.u else ''}|{colour(f.color)}"))
            fill = c.fill
            out.append((f"{ref}.fill", colour(fill.fgColor) if fill.fill_type == "solid" else ""))
            a = c.alignment
            out.append((f"{ref}.align", f"{a.horizontal or ''}|{a.vertical or ''}|"
                        f"{'wrap' if a.wrap_text else ''}|{a.text_rotation or 0}"))
            b = c.border
            for side in ("left", "top", "right", "bottom", "diagonal"):
                s = getattr(b, side)
                style = s.style if s is not None else None
                out.append((f"{ref}.{side}", f"{style or ''}|{colour(s.color) if style else ''}"))
            if b.diagonalUp or b.diagonalDown:
                out.append((f"{ref}.diagdir", "up" if b.diagonalUp else "down"))
            if c.comment is not None:
                out.append((f"{ref}.comment", c.comment.text.strip()))
    return out


if __name__ == "__main__":
    main()
