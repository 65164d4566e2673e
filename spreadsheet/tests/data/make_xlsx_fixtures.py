#!/usr/bin/python3
"""Writes the .xlsx fixtures of xlsx_reader_test.cpp into this folder.

xlsx_openpyxl.xlsx: made by openpyxl (inline strings, Chinese sheet names, a line feed, "007" in
an "@" cell, 1.5, a merged centred title, dates, a formula without a cached value, widths and
heights). xlsx_handmade.xlsx: its XML parts written by hand, for what openpyxl never writes
(shared strings with rich-text and phonetic runs, absolute and relative sheet targets, cached
formula values, booleans, errors, cells without positions, a namespace prefix, activeTab=1).

Run with /usr/bin/python3 (it has openpyxl); the tests read the committed files. With
"--fuzz-seeds DIR" it writes seeds for fuzz/xlsx_fuzz.cpp from the fixtures instead.
"""

import datetime
import os
import sys
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Font

HERE = os.path.dirname(os.path.abspath(__file__))
FIXED_TIME = datetime.datetime(2024, 9, 1, 8, 0, 0)


def make_openpyxl(path):
    wb = openpyxl.Workbook()
    wb.properties.created = FIXED_TIME
    wb.properties.modified = FIXED_TIME
    ws = wb.active
    ws.title = "成绩表"
    ws["A1"] = "2024学年 期中成绩"
    ws["A1"].font = Font(bold=True, size=16)
    ws["A1"].alignment = Alignment(horizontal="center", vertical="center")
    ws.merge_cells("A1:D1")
    ws.row_dimensions[1].height = 30
    ws.column_dimensions["B"].width = 20.7109375  # what Excel stores for 20 characters
    ws.column_dimensions["C"].width = 12

    for column, title in zip("ABCD", ["学号", "姓名", "分数", "日期"]):
        ws[column + "2"] = title
        ws[column + "2"].font = Font(bold=True)

    ws["A3"] = "007"
    ws["A3"].number_format = "@"
    ws["B3"] = "张三\n李四"
    ws["B3"].alignment = Alignment(wrap_text=True)
    ws["C3"] = 1.5
    ws["D3"] = datetime.date(2023, 3, 15)  # 'yyyy-mm-dd'

    ws["A4"] = " "
    ws["B4"] = True
    ws["C4"] = "=C3*2"  # openpyxl writes no cached value
    ws["D4"] = datetime.date(2024, 2, 29)
    ws["D4"].number_format = "mm-dd-yy"  # built-in 14

    ws["C5"] = 95.5
    ws["C5"].number_format = "0"  # shown as 96, read as stored
    ws["D5"] = datetime.date(2024, 9, 1)
    ws["D5"].number_format = 'yyyy"年"m"月"d"日"'

    second = wb.create_sheet("第二页")
    second["A1"] = 1e-7
    second["A2"] = 25535
    second["B1"] = "<a> & 'b'"
    wb.save(path)


NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL_NS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"

HANDMADE = {
    "[Content_Types].xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>""",
    "_rels/.rels": f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL}officeDocument" Target="xl/workbook.xml"/>
</Relationships>""",
    # The sheets are listed out of the relationship order; the first target is absolute, the
    # second relative.
    "xl/workbook.xml": f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook {NS} {REL_NS}>
<bookViews><workbookView xWindow="0" yWindow="0" activeTab="1"/></bookViews>
<sheets>
<sheet name="名单" sheetId="1" r:id="rId3"/>
<sheet name="汇总" sheetId="2" r:id="rId1"/>
</sheets>
</workbook>""",
    "xl/_rels/workbook.xml.rels": f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="{REL}worksheet" Target="worksheets/sheet2.xml"/>
<Relationship Id="rId2" Type="{REL}styles" Target="styles.xml"/>
<Relationship Id="rId3" Type="{REL}worksheet" Target="/xl/worksheets/sheet1.xml"/>
<Relationship Id="rId4" Type="{REL}sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId5" Type="{REL}hyperlink" Target="http://example.invalid/" TargetMode="External"/>
</Relationships>""",
    "xl/sharedStrings.xml": f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst {NS} count="6" uniqueCount="6">
<si><t>姓名</t></si>
<si><r><t>张</t></r><r><rPr><b/></rPr><t xml:space="preserve">三 Zhang</t></r><rPh sb="0" eb="1"><t>zhang</t></rPh><phoneticPr fontId="1"/></si>
<si><t xml:space="preserve"> </t></si>
<si><t>第一行_x000D_
第二行</t></si>
<si><t>王五</t><rPh sb="0" eb="2"><t>wangwu</t></rPh></si>
<si><t>007</t></si>
</sst>""",
    "xl/styles.xml": f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet {NS}>
<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="0.00"/></numFmts>
<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="14"/><name val="宋体"/></font></fonts>
<cellXfs count="7">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment horizontal="center" vertical="center"/></xf>
<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="31" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
</cellXfs>
</styleSheet>""",
    # A1 and the cell after it without a position; row 4 without a row number.
    "xl/worksheets/sheet1.xml": f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet {NS} {REL_NS}>
<dimension ref="A1:H4"/>
<cols><col min="1" max="2" width="20.7109375" customWidth="1"/></cols>
<sheetData>
<row r="1" ht="30" customHeight="1"><c r="A1" s="4" t="s"><v>0</v></c><c t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>
<row r="2">
<c r="A2" s="1"><v>45000</v></c>
<c r="B2" s="2"><v>45000</v></c>
<c r="C2" s="6"><v>45000</v></c>
<c r="D2"><f>A2+1</f><v>45001</v></c>
<c r="E2" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>
<c r="F2" t="b"><v>1</v></c>
<c r="G2" t="e"><f>1/0</f><v>#DIV/0!</v></c>
<c r="H2"><f>1/0</f></c>
<c r="I2" s="5"/>
</row>
<row r="3">
<c r="A3" t="inlineStr"><is><r><t>李</t></r><r><t>四</t></r><rPh sb="0" eb="1"><t>li</t></rPh></is></c>
<c r="B3" t="s"><v>3</v></c>
<c r="C3" s="3" t="s"><v>5</v></c>
<c r="D3" s="5"><v>1.5</v></c>
<c r="E3" t="b"><v>0</v></c>
</row>
<row><c><v>7</v></c></row>
</sheetData>
<mergeCells count="1"><mergeCell ref="A1:C1"/></mergeCells>
</worksheet>""",
    # Elements with a namespace prefix, as some generators write them.
    "xl/worksheets/sheet2.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<x:sheetData><x:row r="2"><x:c r="B2" t="s"><x:v>4</x:v></x:c><x:c r="C2"><x:v>95.5</x:v></x:c></x:row></x:sheetData>
</x:worksheet>""",
}


def make_handmade(path):
    # Sheets first, the workbook last: readers must not depend on the entry order.
    order = sorted(HANDMADE, key=lambda name: (not name.startswith("xl/worksheets"), name))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in order:
            info = zipfile.ZipInfo(name, date_time=FIXED_TIME.timetuple()[:6])
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, HANDMADE[name].encode("utf-8"))


# The order of the parts in fuzz/xlsx_fuzz.cpp's packed inputs.
FUZZ_PARTS = ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
              "xl/styles.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
              "_rels/.rels"]


def write_fuzz_seeds(folder):
    """Packed inputs for fuzz/xlsx_fuzz.cpp: 0x01, then the parts separated by NUL bytes."""
    os.makedirs(folder, exist_ok=True)
    for fixture in ("xlsx_handmade.xlsx", "xlsx_openpyxl.xlsx"):
        with zipfile.ZipFile(os.path.join(HERE, fixture)) as z:
            names = set(z.namelist())
            parts = [z.read(n) if n in names else b"" for n in FUZZ_PARTS]
        with open(os.path.join(folder, "packed_" + fixture + ".bin"), "wb") as out:
            out.write(b"\x01" + b"\x00".join(parts))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--fuzz-seeds":
        write_fuzz_seeds(sys.argv[2])
    else:
        make_openpyxl(os.path.join(HERE, "xlsx_openpyxl.xlsx"))
        make_handmade(os.path.join(HERE, "xlsx_handmade.xlsx"))
