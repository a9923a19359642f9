"""Checks what the README's quick-start program wrote, with readers of
its own: the grid file as read_grid prints it from a fresh process, the
workbook through openpyxl, the PDF's text through pdftotext; and the total
the program printed after loading its grid file.
    check_quickstart.py DIR READ_GRID_OUTPUT PROGRAM_OUTPUT
"""
import pathlib
import subprocess
import sys

# The program's sheet: item names with counts, and their sum by formula.
CELLS = {"A1": "Apples", "B1": "12", "A2": "Pears", "B2": "30",
         "A3": "Plums", "B3": "7", "A4": "Total", "B4": "=SUM(B1:B3)"}
TOTAL = "49"

failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, expected {want!r}")


def check_grid_file(listing):
    seen = {}
    for line in listing.splitlines():
        label, _, text = line.partition("\t")
        seen[label] = text
    want = dict(CELLS, **{"B4=": TOTAL})
    expect("the grid file read back", seen, want)


def check_workbook(path):
    try:
        import openpyxl
    except ImportError:
        failures.append("openpyxl is not installed (python3-openpyxl)")
        return
    for computed in (False, True):
        sheet = openpyxl.load_workbook(path, data_only=computed).active
        got = {c.coordinate: str(c.value) for row in sheet.iter_rows() for c in row if c.value is not None}
        want = dict(CELLS, B4=TOTAL) if computed else CELLS
        expect(f"the workbook's {'values' if computed else 'cells'} per openpyxl", got, want)


def check_pdf(path):
    try:
        text = subprocess.run(["pdftotext", "-layout", str(path), "-"], check=True,
                              capture_output=True, text=True).stdout
    except FileNotFoundError:
        failures.append("pdftotext is not installed (poppler-utils)")
        return
    rows = [line.split() for line in text.splitlines() if line.strip()]
    want = [[CELLS[f"A{r}"], TOTAL if r == 4 else CELLS[f"B{r}"]] for r in range(1, 5)]
    expect("the PDF's rows per pdftotext", rows, want)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    out = pathlib.Path(sys.argv[1])
    missing = [n for n in ("fruit.kld", "fruit.xlsx", "fruit.pdf") if not (out / n).is_file()]
    if missing:
        sys.exit(f"the README's program did not write {', '.join(missing)}")
    check_grid_file(pathlib.Path(sys.argv[2]).read_text(encoding="utf-8"))
    check_workbook(out / "fruit.xlsx")
    check_pdf(out / "fruit.pdf")
    printed = pathlib.Path(sys.argv[3]).read_text(encoding="utf-8", errors="replace").splitlines()
    if f"total: {TOTAL}" not in printed:
        failures.append(f"the program did not print 'total: {TOTAL}'")
    if failures:
        sys.exit("the README's program wrote wrongly:\n  " + "\n  ".join(failures))


if __name__ == "__main__":
    main()
