"""Writes the workbooks the import tests read, with writers other than ours.

  workbooks.py styled OUT.xlsx        a formatted sheet written by openpyxl
  workbooks.py minimal OUT.xlsx XML   a bare .xlsx whose sheet is XML (stdlib only)
  workbooks.py bomb OUT.xlsx          a bare .xlsx whose directory claims a huge part
"""
import sys
import zipfile

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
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
</Relationships>"""
SHEET_HEAD = '<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'


def minimal(out, sheet_xml):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", CONTENT_TYPES)
        z.writestr("_rels/.rels", RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/worksheets/sheet1.xml", SHEET_HEAD + sheet_xml + "</worksheet>")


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


if __name__ == "__main__":
    kind, out = sys.argv[1], sys.argv[2]
    if kind == "styled":
        styled(out)
    elif kind == "minimal":
        minimal(out, sys.argv[3])
    elif kind == "bomb":
        bomb(out)
    else:
        sys.exit("unknown kind " + kind)
