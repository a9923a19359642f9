"""Writes the workbooks the import tests read, with writers other than ours.

  workbooks.py styled OUT.xlsx        a formatted sheet written by openpyxl
  workbooks.py colours OUT.xlsx       a sheet whose fonts, fills and borders name
                                      theme and indexed colours (openpyxl)
  workbooks.py palette OUT.xlsx       a bare .xlsx without a theme whose styles
                                      replace an indexed colour and name automatic ones
  workbooks.py numbers OUT.xlsx       numbers whose formats show fewer decimals than
                                      they hold, formulas over them, a hidden row
                                      and column, a merged block and a note (openpyxl)
  workbooks.py minimal OUT.xlsx XML   a bare .xlsx whose sheet is XML (stdlib only)
  workbooks.py bomb OUT.xlsx          a bare .xlsx whose directory claims a huge part
  workbooks.py minimal1904 OUT.xlsx XML   the same in the 1904 date system
  workbooks.py cut OUT.xlsx ROWS AT   a sheet of ROWS rows cut short after row AT
  workbooks.py lying OUT.xlsx MB      a sheet holding MB MiB whose directory says 4 KiB
  workbooks.py inflating OUT.xlsx MB  a sheet that truly unpacks to MB MiB
  workbooks.py ods OUT.ods XML       a bare .ods whose table holds XML
  workbooks.py facts IN.xlsx          what openpyxl reads of the first sheet, a
                                      "key<TAB>value" a line
  workbooks.py flips DIR              sound packages (.xlsx and .ods) whose sheet's
                                      XML has one byte changed, one file for each
                                      byte of its cells; each file's name and
                                      whether expat finds it well-formed, a line
"""
import sys
import zipfile

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""
RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""
# Format 1 shows a date.
STYLES = """<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="1"><fill><patternFill patternType="none"/></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>
</styleSheet>"""
SHEET_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'


def minimal(out, sheet_xml):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/styles.xml", STYLES)
        z.writestr("xl/worksheets/sheet1.xml", SHEET_HEAD + sheet_xml + "</worksheet>")


def set_sizes(data, name, size):
    """Makes the local and directory records of NAME claim SIZE unpacked bytes."""
    for sig, at_size in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = data.find(sig)
        while at >= 0:
            name_at = at + (30 if sig == b"PK\x03\x04" else 46)
            if data[name_at:name_at + len(name)] == name:
                data[at + at_size:at + at_size + 4] = size.to_bytes(4, "little")
            at = data.find(sig, at + 4)


def big_sheet(out, megabytes):
    """A sheet part of MEGABYTES MiB, most of it a comment of zeros."""
    import zlib
    head = (SHEET_HEAD + '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData><!--').encode()
    tail = b"--></worksheet>"
    pad = megabytes * (1 << 20) - len(head) - len(tail)
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = z.compress(head)
    chunk = b"0" * (1 << 20)
    while pad > 0:
        packed += z.compress(chunk[:min(pad, len(chunk))])
        pad -= min(pad, len(chunk))
    packed += z.compress(tail) + z.flush()
    minimal(out, '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>')
    # The package is written again by hand, the other parts stored and the
    # sheet last, deflated piece by piece.
    import struct
    name = b"xl/worksheets/sheet1.xml"
    parts = []
    with zipfile.ZipFile(out) as z_in:
        for info in z_in.infolist():
            if info.filename != name.decode():
                parts.append((info.filename, z_in.read(info.filename)))
    out_data = bytearray()
    central = bytearray()
    def add(fname, raw, method, size, crc32):
        nonlocal out_data, central
        local = len(out_data)
        fn = fname.encode()
        out_data += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc32, len(raw), size, len(fn), 0) + fn + raw
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc32, len(raw), size,
                               len(fn), 0, 0, 0, 0, 0, local) + fn
    for fname, raw in parts:
        add(fname, raw, 0, len(raw), zlib.crc32(raw))
    crc32 = zlib.crc32(head)
    left = megabytes * (1 << 20) - len(head) - len(tail)
    while left > 0:
        n = min(left, len(chunk))
        crc32 = zlib.crc32(chunk[:n], crc32)
        left -= n
    crc32 = zlib.crc32(tail, crc32)
    add(name.decode(), packed, 8, megabytes * (1 << 20), crc32)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(parts) + 1, len(parts) + 1, len(central), len(out_data), 0)
    open(out, "wb").write(bytes(out_data + central + end))


def lying(out, megabytes):
    big_sheet(out, megabytes)
    data = bytearray(open(out, "rb").read())
    set_sizes(data, b"xl/worksheets/sheet1.xml", 4096)
    open(out, "wb").write(bytes(data))


def cut(out, rows, at):
    """A sheet of ROWS numbered rows whose part ends right after row AT."""
    xml = "<sheetData>" + "".join(f'<row r="{r}"><c r="A{r}"><v>{r}</v></c></row>' for r in range(1, rows + 1))
    xml += "</sheetData>"
    minimal(out, xml)
    with zipfile.ZipFile(out) as z:
        parts = [(i.filename, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, raw in parts:
            if name == "xl/worksheets/sheet1.xml":
                end = raw.find(b'<row r="%d"' % (at + 1))
                raw = raw[:end]
            z.writestr(name, raw)


def facts(path):
    import datetime
    import openpyxl
    out = []
    for data_only in (False, True):
        ws = openpyxl.load_workbook(path, data_only=data_only).worksheets[0]
        if data_only:
            for row in ws.iter_rows():
                for c in row:
                    if c.value is not None:
                        out.append((c.coordinate + ".cached", value_text(c.value)))
            continue
        out.append(("epoch", str(ws.parent.epoch.year)))
        out.append(("merges", ",".join(sorted(str(m) for m in ws.merged_cells.ranges))))
        for key, dim in ws.column_dimensions.items():
            out.append((f"col.{key}.width", f"{dim.width:g}"))
        for key, dim in ws.row_dimensions.items():
            if dim.height is not None:
                out.append((f"row.{key}.height", f"{dim.height:g}"))
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                ref = c.coordinate
                out.append((ref + ".value", value_text(c.value)))
                out.append((ref + ".type", c.data_type))
                out.append((ref + ".format", c.number_format))
                out.append((ref + ".strike", str(bool(c.font.strike))))
                fill = c.fill
                out.append((ref + ".fill", fill.fgColor.rgb[-6:] if fill.fill_type == "solid" else ""))
                b = c.border
                out.append((ref + ".border", "|".join(getattr(b, s).style or "" for s in ("left", "top", "right", "bottom"))))
                a = c.alignment
                out.append((ref + ".halign", a.horizontal or ""))
                out.append((ref + ".wrap", str(bool(a.wrap_text))))
                out.append((ref + ".shrink", str(bool(a.shrink_to_fit))))
                if c.comment is not None:
                    out.append((ref + ".comment", c.comment.text.strip()))
    for key, value in out:
        print(f"{key}\t{value}".replace("\n", "\\n"))


def value_text(v):
    import datetime
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%d %H:%M:%S") if (v.hour, v.minute, v.second) != (0, 0, 0) else v.strftime("%Y-%m-%d")
    if isinstance(v, datetime.date):
        return v.strftime("%Y-%m-%d")
    if isinstance(v, datetime.time):
        return v.strftime("%H:%M:%S")
    if isinstance(v, float):
        return repr(v)
    return str(v)


def ods_content(table_xml):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
            '<office:body><office:spreadsheet><table:table table:name="T">' + table_xml +
            '</table:table></office:spreadsheet></office:body></office:document-content>')


def ods(out, table_xml):
    content = ods_content(table_xml)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)


FLIP_SHEET = ('<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>beta</t></is></c>'
              '<c r="C1"><v>3.5</v></c><c r="D1"><f>C1*2</f><v>7</v></c></row></sheetData>')
FLIP_TABLE = ('<table:table-row><table:table-cell office:value-type="string"><text:p>alpha</text:p></table:table-cell>'
              '<table:table-cell office:value-type="float" office:value="3.5"><text:p>3.5</text:p></table:table-cell>'
              '</table:table-row>')
STRINGS = ('<?xml version="1.0" encoding="UTF-8"?>\n<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
           'count="1" uniqueCount="1"><si><t>alpha</t></si></sst>')


def flips(folder):
    """Each byte of the cells XML XORed with 0x20 and with 0x04, in a package
    whose parts are stored whole (with their right checksums)."""
    import os
    import xml.parsers.expat
    global CONTENT_TYPES, WORKBOOK_RELS
    types = CONTENT_TYPES.replace("</Types>", '<Override PartName="/xl/sharedStrings.xml" ContentType='
                                  '"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
    rels = WORKBOOK_RELS.replace("</Relationships>", '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/'
                                 'officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>')

    def well_formed(text):
        p = xml.parsers.expat.ParserCreate()
        try:
            p.Parse(text, True)
            return True
        except xml.parsers.expat.ExpatError:
            return False

    lines = []
    for kind, body in (("xlsx", FLIP_SHEET), ("ods", FLIP_TABLE)):
        for at in range(len(body)):
            for mask in (0x20, 0x04):
                changed = bytearray(body.encode())
                changed[at] ^= mask
                name = f"flip-{kind}-{at}-{mask:02x}.{kind}"
                path = os.path.join(folder, name)
                if kind == "xlsx":
                    sheet = (SHEET_HEAD.encode() + bytes(changed) + b"</worksheet>")
                    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
                        z.writestr("[Content_Types].xml", types)
                        z.writestr("_rels/.rels", RELS)
                        z.writestr("xl/workbook.xml", WORKBOOK)
                        z.writestr("xl/_rels/workbook.xml.rels", rels)
                        z.writestr("xl/styles.xml", STYLES)
                        z.writestr("xl/sharedStrings.xml", STRINGS)
                        z.writestr("xl/worksheets/sheet1.xml", sheet)
                    part = sheet
                else:
                    part = ods_content(bytes(changed).decode("latin-1")).encode("latin-1")
                    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
                        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
                        z.writestr("content.xml", part)
                lines.append(f"{name}\t{1 if well_formed(part) else 0}")
    print("\n".join(lines))


def bomb(out):
    minimal(out, '<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>')
    data = bytearray(open(out, "rb").read())
    # Every central directory entry claims 0xFFFFFF00 unpacked bytes.
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        data[at + 24:at + 28] = (0xFFFFFF00).to_bytes(4, "little")
        at = data.find(b"PK\x01\x02", at + 4)
    open(out, "wb").write(bytes(data))


def styled(out):
    import datetime
    import openpyxl
    from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Orders"
    for col, title in zip("ABCD", ["Item", "Qty", "Price", "Total"]):
        ws[col + "1"] = title
    ws["A2"], ws["B2"], ws["C2"], ws["D2"] = "Tea", 3, 1234.5, "=B2*C2"
    ws["C2"].number_format = "#,##0.00"
    ws["A3"], ws["B3"] = "Rate", 0.125
    ws["B3"].number_format = "0.0%"
    ws["A4"], ws["B4"] = "Day", datetime.date(2024, 3, 1)
    ws["B4"].number_format = "yyyy-mm-dd"
    ws["C4"] = 2.5
    ws["C4"].number_format = "0.000"
    ws["A1"].font = Font(name="DejaVu Sans", size=14, bold=True, italic=True, color="FF0000",
                         underline="single", strike=True)
    ws["B1"].fill = PatternFill("solid", fgColor="00FF00")
    blue = "0000FF"
    ws["C1"].border = Border(left=Side("thin", color=blue), top=Side("medium", color=blue),
                             right=Side("dashed", color=blue), bottom=Side("thick", color=blue))
    ws["D1"].alignment = Alignment(horizontal="center", vertical="top")
    ws.merge_cells("A6:C7")
    ws["A6"] = "Merged"
    ws.column_dimensions["A"].width = 20
    ws.row_dimensions[2].height = 30
    second = wb.create_sheet("Second")
    second["B2"] = "second sheet"
    wb.save(out)


def colours(out):
    """A1 blue (accent 1), B1 filled pink (accent 2, 60% lighter), C1 red and
    D1 filled yellow from the indexed palette, E1 white on black (theme text
    and background), F1 boxed by thick accent 2 lines."""
    import openpyxl
    from openpyxl.styles import Border, Font, PatternFill, Side
    from openpyxl.styles.colors import Color

    wb = openpyxl.Workbook()
    ws = wb.active
    for col in "ABCDEF":
        ws[col + "1"] = "x"
    ws["A1"].font = Font(color=Color(theme=4))
    ws["B1"].fill = PatternFill("solid", fgColor=Color(theme=5, tint=0.6))
    ws["C1"].font = Font(color=Color(indexed=10))
    ws["D1"].fill = PatternFill("solid", fgColor=Color(indexed=13))
    ws["E1"].fill = PatternFill("solid", fgColor=Color(theme=1))
    ws["E1"].font = Font(color=Color(theme=0))
    side = Side("thick", color=Color(theme=5))
    ws["F1"].border = Border(left=side, right=side, top=side, bottom=side)
    wb.save(out)


def numbers(out):
    import openpyxl
    from openpyxl.comments import Comment
    from openpyxl.styles import Border, Font, PatternFill, Side

    wb = openpyxl.Workbook()
    ws = wb.active
    rows = [(1234.5678, "0.000"), (0.5, "0"), (1234.5678, "#,##0"), (0.12345, "0.0%"),
            (-2.675, "0.00"), (19.995, '"$"#,##0.00'), (1e-7, "0.00"), (7, "0.00")]
    for r, (value, code) in enumerate(rows, 1):
        ws.cell(r, 1, value).number_format = code
        ws.cell(r, 2, "=A%d*2" % r)
    ws["C1"] = "noted"
    ws["C1"].comment = Comment("kept as it was", "me")
    ws["C2"].fill = PatternFill("solid", fgColor="FFCC00")
    ws["C2"].font = Font(color="0000FF", bold=True)
    ws["C2"] = 3.14159
    ws["C2"].number_format = "0.0"
    ws["C3"].border = Border(left=Side("thin", color="FF0000"), bottom=Side("double"))
    ws["C3"] = "boxed"
    ws.merge_cells("D1:E2")
    ws["D1"] = 2.71828
    ws["D1"].number_format = "0"
    ws.row_dimensions[4].hidden = True
    ws.column_dimensions["F"].hidden = True
    ws["F1"] = 42.42
    ws["F1"].number_format = "0"
    wb.save(out)


# Indexed colours 10 and 13 are replaced by 123456 and FFCC00; no theme part. Cell formats 1..6:
# font in colour 10, automatic font, solid fill in the automatic colour,
# solid fill given a background colour only, solid fill in a theme colour
# (and a background colour), borders in colour 10 (left) and automatic
# (right). Formats for conditional looks follow with colours of their own.
PALETTE_STYLES = """<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="3"><font><sz val="11"/><name val="Calibri"/></font><font><color indexed="10"/></font><font><color auto="1"/></font></fonts>
<fills count="5"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>
<fill><patternFill patternType="solid"><fgColor auto="1"/></patternFill></fill>
<fill><patternFill patternType="solid"><bgColor indexed="13"/></patternFill></fill>
<fill><patternFill patternType="solid"><fgColor theme="4"/><bgColor indexed="64"/></patternFill></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>
<border><left style="thin"><color indexed="10"/></left><right style="thin"><color auto="1"/></right><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="7"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf fontId="1" fillId="0" borderId="0" applyFont="1"/><xf fontId="2" fillId="0" borderId="0" applyFont="1"/>
<xf fontId="0" fillId="2" borderId="0" applyFill="1"/><xf fontId="0" fillId="3" borderId="0" applyFill="1"/>
<xf fontId="0" fillId="4" borderId="0" applyFill="1"/><xf fontId="0" fillId="0" borderId="1" applyBorder="1"/></cellXfs>
<dxfs count="1"><dxf><font><color rgb="FFFF00FF"/></font><fill><patternFill><bgColor rgb="FF00FF00"/></patternFill></fill>
<border><left style="thin"><color rgb="FF0000FF"/></left></border></dxf></dxfs>
<colors><indexedColors>""" + "".join(
    '<rgbColor rgb="%s"/>' % {10: "00123456", 13: "00FFCC00"}.get(i, "00000000") for i in range(64)) + """</indexedColors></colors>
</styleSheet>"""


def palette(out):
    global STYLES
    STYLES = PALETTE_STYLES
    minimal(out, '<sheetData><row r="1">' + "".join(
        '<c r="%s1" s="%d"><v>%d</v></c>' % ("ABCDEF"[i], i + 1, i) for i in range(6)) + "</row></sheetData>")


if __name__ == "__main__":
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "styled":
        styled(out)
    elif kind == "colours":
        colours(out)
    elif kind == "palette":
        palette(out)
    elif kind == "numbers":
        numbers(out)
    elif kind == "minimal":
        minimal(out, sys.argv[3])
    elif kind == "bomb":
        bomb(out)
    elif kind == "minimal1904":
        WORKBOOK = WORKBOOK.replace("<sheets>", '<workbookPr date1904="1"/><sheets>')
        minimal(out, sys.argv[3])
    elif kind == "cut":
        cut(out, int(sys.argv[3]), int(sys.argv[4]))
    elif kind == "lying":
        lying(out, int(sys.argv[3]))
    elif kind == "inflating":
        big_sheet(out, int(sys.argv[3]))
    elif kind == "ods":
        ods(out, sys.argv[3])
    elif kind == "flips":
        flips(out)
    elif kind == "facts":
        facts(out)
    else:
        sys.exit("unknown kind " + kind)
