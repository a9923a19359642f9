#!/usr/bin/env python3
"""Writes a workbook of three sheets with openpyxl: "Values" (texts,
numbers, fonts, a fill, a border, a merged block, a comment), "Formulas"
(formulas, one naming the first sheet) and "Pics" (a picture and print
titles). Usage: make_workbook.py OUT.xlsx PICTURE.png"""
import sys

import openpyxl
from openpyxl.comments import Comment
from openpyxl.drawing.image import Image
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from PIL import Image as Picture


def main():
    out, picture = sys.argv[1], sys.argv[2]
    book = openpyxl.Workbook()
    values = book.active
    values.title = "Values"
    values["A1"] = "name"
    values["B1"] = 12.5
    values["C1"] = "$FF"
    values["A2"] = 3
    values["A1"].font = Font(bold=True, color="FF0000")
    values["B1"].fill = PatternFill("solid", fgColor="FFFF00")
    values["B1"].number_format = "0.000"
    values["A3"] = "boxed"
    values["A3"].border = Border(left=Side("thin"), bottom=Side("double"))
    values.merge_cells("A4:C5")
    values["A4"] = "merged"
    values["A4"].alignment = Alignment(horizontal="center")
    values["D1"] = "noted"
    values["D1"].comment = Comment("a note", "me")
    values.column_dimensions["A"].width = 20
    formulas = book.create_sheet("Formulas")
    formulas["A1"] = 1
    formulas["A2"] = 2
    formulas["A3"] = "=SUM(A1:A2)"
    formulas["B1"] = "=Values!B1*2"
    formulas["B2"] = '="x"&A1'
    pics = book.create_sheet("Pics")
    Picture.new("RGB", (40, 30), (0, 128, 255)).save(picture)
    pics.add_image(Image(picture), "B2")
    pics["A1"] = "a picture below"
    pics.print_title_rows = "1:1"
    book.save(out)


if __name__ == "__main__":
    main()
