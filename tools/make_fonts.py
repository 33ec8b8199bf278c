#!/usr/bin/env python3
"""Converts Debian's console-data PC fonts into the show's raw font files.

    tools/make_fonts.py [--check]

src/data/font8x8.bin:  codes 0..127 of the PC BIOS 8x8 set, 8 bytes per code, top row first,
                       bit 7 the leftmost pixel (console-data's alt-8x8).
src/data/font8x16.bin: all 256 codes of the VGA 8x16 set in code page 437 order, 16 bytes per
                       code (console-data's default8x16).
src/data/cp437_unicode.bin: for each code 0..255 the Unicode character its glyph shows, as a
                       16-bit little-endian value (from the same font's Unicode table), for
                       printing a text screen on a terminal.

With --check the files are rebuilt in memory and compared with the committed ones.
"""
import gzip
import pathlib
import sys

FONT_DIR = pathlib.Path("/usr/share/consolefonts")
DATA_DIR = pathlib.Path(__file__).resolve().parent.parent / "src" / "data"

# Code page 437 positions whose Unicode meaning pins the order down: box drawing, blocks, letters.
CP437_LANDMARKS = {0x01: 0x263A, 0x41: 0x0041, 0x80: 0x00C7, 0xB0: 0x2591, 0xBA: 0x2551,
                   0xC9: 0x2554, 0xCD: 0x2550, 0xDB: 0x2588, 0xE1: 0x00DF, 0xFE: 0x25A0}


def read_psf1(name):
    data = gzip.open(FONT_DIR / f"{name}.psf.gz").read()
    if data[0:2] != b"\x36\x04":
        sys.exit(f"make_fonts: {name} is not a PSF1 font")
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = data[4:4 + count * height]
    table = parse_unicode_table(data[4 + count * height:], count) if mode & 2 else None
    return height, glyphs, table


def parse_unicode_table(raw, count):
    """PSF1 table: per glyph, 16-bit code points in the font's order of preference, ended by
    0xFFFF; 0xFFFE starts combining sequences, which are skipped."""
    table, glyph, pos, in_sequence = {}, 0, 0, False
    while glyph < count and pos + 1 < len(raw):
        value = raw[pos] | raw[pos + 1] << 8
        pos += 2
        if value == 0xFFFF:
            glyph, in_sequence = glyph + 1, False
        elif value == 0xFFFE:
            in_sequence = True
        elif not in_sequence:
            table.setdefault(glyph, []).append(value)
    return table


def unicode_map(table):
    """The preferred character of each glyph; code 0 is blank on screen, so a space."""
    points = [table[code][0] if code in table else 0x20 for code in range(256)]
    points[0] = 0x20
    return b"".join(p.to_bytes(2, "little") for p in points)


def build():
    height8, glyphs8, _ = read_psf1("alt-8x8")
    height16, glyphs16, table16 = read_psf1("default8x16")
    if height8 != 8 or height16 != 16:
        sys.exit("make_fonts: unexpected glyph heights")
    for code, point in CP437_LANDMARKS.items():
        if table16 is None or point not in table16.get(code, set()):
            sys.exit(f"make_fonts: default8x16 glyph {code:#04x} is not U+{point:04X}: not in CP437 order")
    return {"font8x8.bin": glyphs8[:128 * 8], "font8x16.bin": glyphs16[:256 * 16],
            "cp437_unicode.bin": unicode_map(table16)}


def main():
    files = build()
    if "--check" in sys.argv[1:]:
        stale = [n for n, b in files.items() if (DATA_DIR / n).read_bytes() != b]
        if stale:
            sys.exit(f"make_fonts: out of date: {', '.join(stale)}")
        return
    for name, content in files.items():
        (DATA_DIR / name).write_bytes(content)


if __name__ == "__main__":
    main()
