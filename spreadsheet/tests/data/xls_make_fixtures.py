#!/usr/bin/python3
"""Writes the small .xls (BIFF8) fixtures of the .xls reader's tests into this folder.

No library here writes the legacy format, so this script builds the records and the compound
document around them itself: one "Workbook" stream, the records the reader needs and nothing
else. Run it again after a change and commit the files it writes:

    /usr/bin/python3 spreadsheet/tests/data/xls_make_fixtures.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

ENDOFCHAIN = 0xFFFFFFFE
FREESECT = 0xFFFFFFFF
FATSECT = 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF
SECTOR = 512


def compound_document(stream, name="Workbook"):
    """A version 3 compound document with one stream, kept out of the mini stream."""
    stream = stream + b"\0" * (max(4096, -(-len(stream) // SECTOR) * SECTOR) - len(stream))
    stream_sectors = len(stream) // SECTOR
    directory_sector = stream_sectors
    fat_sectors = 1
    while (stream_sectors + 1 + fat_sectors) > fat_sectors * (SECTOR // 4):
        fat_sectors += 1
    assert fat_sectors <= 109
    fat = [i + 1 for i in range(stream_sectors - 1)] + [ENDOFCHAIN]
    fat += [ENDOFCHAIN]  # the directory
    fat += [FATSECT] * fat_sectors
    fat += [FREESECT] * (fat_sectors * (SECTOR // 4) - len(fat))
    first_fat = directory_sector + 1

    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6) + b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, fat_sectors, directory_sector, 0, 4096, ENDOFCHAIN, 0,
                          ENDOFCHAIN, 0)
    difat = [first_fat + i for i in range(fat_sectors)] + [FREESECT] * (109 - fat_sectors)
    header += struct.pack("<109I", *difat)
    assert len(header) == SECTOR

    def entry(entry_name, kind, child, start, size):
        encoded = (entry_name + "\0").encode("utf-16-le") if entry_name else b""
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
                struct.pack("<III", NOSTREAM, NOSTREAM, child) + b"\0" * 16 +
                struct.pack("<I", 0) + b"\0" * 16 + struct.pack("<III", start, size, 0))

    directory = entry("Root Entry", 5, 1, ENDOFCHAIN, 0) + entry(name, 2, NOSTREAM, 0, len(stream))
    directory += entry("", 0, NOSTREAM, 0, 0) * 2
    assert len(directory) == SECTOR
    return header + stream + directory + struct.pack("<%dI" % len(fat), *fat)


def record(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def unicode_string(text, length_bytes=2):
    """An XLUnicodeString: 8-bit when every character fits, UTF-16 otherwise."""
    compressed = all(ord(c) < 256 for c in text)
    chars = text.encode("latin-1") if compressed else text.encode("utf-16-le")
    count = len(text) if compressed else len(chars) // 2
    size = struct.pack("<H" if length_bytes == 2 else "<B", count)
    return size + bytes([0 if compressed else 1]) + chars


# Extended formats: 15 style formats, then the cell formats the sheets refer to.
XF_GENERAL = 15
XF_DATE = 16  # built-in number format 14 (m/d/yy)
XF_DATETIME = 17  # built-in 22 (m/d/yy h:mm)
XF_TIME = 18  # built-in 20 (h:mm)


def xf(number_format, style=False):
    flags = 0xFFF5 if style else 0x0001
    return record(0x00E0, struct.pack("<HHHBBBBIIH", 0, number_format, flags, 0x20, 0, 0, 0, 0,
                                      0, 0x20C0))


def bof(kind):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 6))


def shared_strings(strings):
    """The SST record and its CONTINUE records: at most 8,224 bytes each; a string's characters
    go on in the next record after a fresh flags byte, as the spreadsheet programs write them."""
    records = []
    current = bytearray(struct.pack("<II", len(strings), len(strings)))
    limit = 8224
    for text in strings:
        compressed = all(ord(c) < 256 for c in text)
        width = 1 if compressed else 2
        chars = text.encode("latin-1") if compressed else text.encode("utf-16-le")
        flags = 0 if compressed else 1
        if len(current) + 3 + width > limit:  # the header and a character stay together
            records.append(current)
            current = bytearray()
        current += struct.pack("<HB", len(text), flags)
        while chars:
            room = (limit - len(current)) // width * width
            current += chars[:room]
            chars = chars[room:]
            if chars:
                records.append(current)
                current = bytearray([flags])
    records.append(current)
    return record(0x00FC, bytes(records[0])) + b"".join(record(0x003C, bytes(r))
                                                         for r in records[1:])


def globals_records(sheet_names, strings, password=False, active=0):
    out = bof(0x0005)
    if password:
        # RC4 encryption header; what follows would be encrypted, and the reader refuses the
        # file before it looks.
        out += record(0x002F, struct.pack("<HHH", 1, 1, 1) + b"\x11" * 48)
    out += record(0x0042, struct.pack("<H", 1200))  # CODEPAGE: UTF-16
    out += record(0x003D, struct.pack("<HHHHHHHHH", 0, 0, 0x3000, 0x2000, 0x38, active, 0, 1,
                                      0x0258))
    out += record(0x0022, struct.pack("<H", 0))  # DATEMODE: 1900
    font = record(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) +
                  unicode_string("Arial", 1))
    out += font * 5
    out += xf(0, style=True) * 15
    out += xf(0) + xf(14) + xf(22) + xf(20)
    out += record(0x0293, struct.pack("<HBB", 0x8000, 0, 0xFF))  # the Normal style
    sheets_at = []
    for name in sheet_names:
        sheets_at.append(len(out) + 4)
        out += record(0x0085, b"\0\0\0\0" + struct.pack("<BB", 0, 0) + unicode_string(name, 1))
    out += shared_strings(strings)
    out += record(0x000A)
    return out, sheets_at


def workbook(sheets, password=False, active=0, dimensions=None, strings=None, one_place=False):
    """sheets: [(name, [cell records]), ...]; strings: the shared strings (STRINGS); one_place:
    every sheet listed at the first one's place."""
    names = [name for name, _ in sheets]
    globals_part, offsets_at = globals_records(names, strings or STRINGS, password, active)
    stream = bytearray(globals_part)
    first = len(stream)
    for index, (name, cells) in enumerate(sheets):
        struct.pack_into("<I", stream, offsets_at[index], first if one_place else len(stream))
        rows = [r for r, _, _ in cells]
        columns = [c for _, c, _ in cells]
        dims = dimensions or ((min(rows), max(rows) + 1, min(columns), max(columns) + 1)
                              if cells else (0, 0, 0, 0))
        body = bof(0x0010)
        body += record(0x0200, struct.pack("<IIHHH", dims[0], dims[1], dims[2], dims[3], 0))
        for _, _, data in cells:
            body += data
        body += record(0x000A)
        stream += body
    return compound_document(bytes(stream))


STRINGS = ["班级", "姓名", "成绩", "007", "第一行\n第二行", "张三", "一（1）班"]


def sst(row, column, text):
    return (row, column, record(0x00FD, struct.pack("<HHHI", row, column, XF_GENERAL,
                                                    STRINGS.index(text))))


def label(row, column, text):
    return (row, column, record(0x0204, struct.pack("<HHH", row, column, XF_GENERAL) +
                                unicode_string(text)))


def number(row, column, value, xf_index=XF_GENERAL):
    return (row, column, record(0x0203, struct.pack("<HHHd", row, column, xf_index, value)))


def rk_integer(row, column, value):
    return (row, column, record(0x027E, struct.pack("<HHHI", row, column, XF_GENERAL,
                                                    ((value << 2) | 2) & 0xFFFFFFFF)))


def rk_hundredths(row, column, value):
    """An RK of an integer number of hundredths: 9550 is 95.5."""
    return (row, column, record(0x027E, struct.pack("<HHHI", row, column, XF_GENERAL,
                                                    ((value << 2) | 3) & 0xFFFFFFFF)))


def boolean(row, column, value):
    return (row, column, record(0x0205, struct.pack("<HHHBB", row, column, XF_GENERAL,
                                                    1 if value else 0, 0)))


def error(row, column, code):
    """#DIV/0! is 0x07."""
    return (row, column, record(0x0205, struct.pack("<HHHBB", row, column, XF_GENERAL, code, 1)))


def formula(row, column, cached):
    """=1+2 with its cached value."""
    tokens = b"\x1E\x01\x00" + b"\x1E\x02\x00" + b"\x03"
    return (row, column, record(0x0006, struct.pack("<HHHdHI", row, column, XF_GENERAL, cached,
                                                    0x0002, 0) +
                                struct.pack("<H", len(tokens)) + tokens))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    scores = [
        sst(0, 0, "班级"), sst(0, 1, "姓名"), sst(0, 2, "成绩"),
        sst(1, 0, "一（1）班"), sst(1, 1, "张三"), number(1, 2, 95.5),
        label(2, 0, "二（3）班"), label(2, 1, "Li Si"), rk_integer(2, 2, 88),
        sst(3, 0, "007"), sst(3, 1, "第一行\n第二行"), rk_hundredths(3, 2, 9550),
        # row 4 is empty; the last row holds the dates, a formula, booleans and an error
        number(5, 0, 45000, XF_DATE), number(5, 1, 45000.5, XF_DATETIME),
        number(5, 2, 0.75, XF_TIME), formula(5, 3, 3.0), boolean(5, 4, True),
        rk_integer(5, 5, -7), error(5, 6, 0x07), boolean(5, 7, False),
    ]
    second = [label(0, 0, "第二页"), number(2, 3, 1.5)]
    write("xls_scores.xls", workbook([("成绩表", scores), ("Sheet2", second)], active=1))
    write("xls_encrypted.xls", workbook([("Sheet1", [label(0, 0, "秘密")])], password=True))
    # A sheet that claims the whole grid (65,536 rows, 256 columns) for one cell.
    write("xls_huge.xls", workbook([("Sheet1", [label(0, 0, "大")])],
                                   dimensions=(0, 65536, 0, 256)))
    write("xls_empty_sheet.xls", workbook([("空表", [])]))
    # 3,000 shared strings, Chinese and Latin: the table runs on over several CONTINUE records,
    # strings cut across them.
    names = ["学生%04d号" % i if i % 3 else "student %04d" % i for i in range(3000)]
    cells = [(i, 0, record(0x00FD, struct.pack("<HHHI", i, 0, XF_GENERAL, i)))
             for i in range(len(names))]
    write("xls_many_strings.xls", workbook([("名单", cells)], strings=names))

    # Damage the reading library does not survive on its own (it reads past its buffers or
    # loses memory); the reader refuses these files before the library sees them.
    long_label = (0, 0, record(0x0204, struct.pack("<HHHHB", 0, 0, XF_GENERAL, 63237, 1) +
                                b"Li Si"))
    write("xls_bad_string.xls", workbook([("Sheet1", [long_label])]))
    write("xls_bad_twice.xls", workbook([("Sheet1", [label(0, 0, "一"), label(0, 0, "二")])]))
    write("xls_bad_outside.xls", workbook([("Sheet1", [label(3, 0, "外")])],
                                          dimensions=(0, 1, 0, 1)))
    write("xls_bad_one_place.xls",
          workbook([("一", [label(0, 0, "一")]), ("二", [label(0, 0, "二")])], one_place=True))
    document = bytearray(workbook([("Sheet1", [label(0, 0, "名")])]))
    directory = (struct.unpack_from("<I", document, 0x30)[0] + 1) * SECTOR
    struct.pack_into("<H", document, directory + 0x40, 0xFFFF)  # the root entry's name length
    write("xls_bad_directory.xls", bytes(document))


if __name__ == "__main__":
    main()
