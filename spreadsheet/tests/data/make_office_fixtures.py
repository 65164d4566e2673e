#!/usr/bin/python3
"""Writes office_made.xlsx and office_made.xls into this folder: a workbook built by openpyxl and
saved again by an office suite (soffice), so the readers meet files as an office program writes
them (shared strings, cached formula values, its own styles; for .xls, BIFF8 records).

Needs /usr/bin/python3 with openpyxl and soffice (libreoffice-calc-nogui); the tests read the
committed files and need neither.
"""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.styles import Alignment, Font

HERE = os.path.dirname(os.path.abspath(__file__))


def source(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "成绩表"
    ws["A1"] = "初一年级 期中成绩"
    ws["A1"].font = Font(bold=True, size=16)
    ws["A1"].alignment = Alignment(horizontal="center", vertical="center")
    ws.merge_cells("A1:E1")
    ws.row_dimensions[1].height = 30
    ws.column_dimensions["B"].width = 20
    for column, title in zip("ABCDE", ["学号", "姓名", "分数", "加分后", "日期"]):
        ws[column + "2"] = title
    ws["A3"] = "007"
    ws["A3"].number_format = "@"
    ws["B3"] = "张三\n（走读）"
    ws["B3"].alignment = Alignment(wrap_text=True)
    ws["C3"] = 95.5
    ws["C3"].number_format = "0"  # shown as 96, stored as 95.5
    ws["D3"] = "=C3+1"
    ws["E3"] = datetime.date(2024, 9, 1)
    ws["E3"].number_format = "yyyy-mm-dd"
    ws["A4"] = "008"
    ws["A4"].number_format = "@"
    ws["B4"] = "=1+2"
    ws["B4"].data_type = "s"  # a text that looks like a formula
    ws["C4"] = 88
    ws["D4"] = '=IF(C4>90,"优","良")'
    ws["E4"] = True
    second = wb.create_sheet("第二页")
    second["A1"] = "张三"  # the same text again: one shared string
    second["B2"] = 1.25
    wb.active = 1
    wb.save(path)


def main():
    work = tempfile.mkdtemp()
    try:
        src = os.path.join(work, "office_made_source.xlsx")
        source(src)
        for extension, filter_name in (("xlsx", "Calc MS Excel 2007 XML"), ("xls", "MS Excel 97")):
            out = os.path.join(work, extension)
            os.mkdir(out)
            subprocess.run(["soffice", "--headless", "--convert-to",
                            extension + ":" + filter_name, "--outdir", out, src],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shutil.copyfile(os.path.join(out, "office_made_source." + extension),
                            os.path.join(HERE, "office_made." + extension))
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
