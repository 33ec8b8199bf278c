"""The closing text page: 80x25 cells of character and attribute, from closing_screen.txt.

The source draws rows 0-18 in Unicode box-drawing characters, stored as code page 437. Colours:
the double frame 8, the single rule 12 (where it crosses the frame, the junction keeps the
frame's colour, so the double lines run unbroken), the title and the words in capitals 14, the
rest 13; rows 19-24 are blank in 14.
"""
import pathlib
import re

import numpy as np

from .rules import require, require_values

FILE = "closing_screen.bin"
SOURCE = pathlib.Path(__file__).with_name("closing_screen.txt")
COLUMNS, ROWS, PAGE_ROWS = 80, 25, 19
FRAME, RULE, BRIGHT, TEXT = 8, 12, 14, 13
FRAME_CODES = {186, 187, 188, 196, 199, 200, 201, 204, 205, 215}
BOX_CODES = set(range(179, 219))
SINGLE_RULE = 196


def read_source():
    try:
        lines = SOURCE.read_text(encoding="utf-8").split("\n")
    except UnicodeDecodeError:
        lines = None
    require(lines is not None, SOURCE.name, "the page is UTF-8 text")
    require(len(lines) == PAGE_ROWS + 1 and lines[-1] == "", SOURCE.name, "19 lines of the page")
    for number, line in enumerate(lines[:-1], 1):
        require(len(line) == COLUMNS, SOURCE.name, f"line {number} is 80 characters wide")
    return lines[:-1]


def attributes(row, line, codes):
    out = np.full(COLUMNS, TEXT)
    for match in re.finditer(r"[A-Z]{2,}", line):
        out[match.start():match.end()] = BRIGHT
    if row == 1:
        out[:] = BRIGHT
    out[np.isin(codes, list(BOX_CODES))] = FRAME
    out[codes == SINGLE_RULE] = RULE
    return out


def build():
    cells = np.zeros((ROWS, COLUMNS, 2), dtype=np.uint8)
    cells[PAGE_ROWS:] = (32, BRIGHT)
    for row, line in enumerate(read_source()):
        try:
            codes = np.frombuffer(line.encode("cp437"), np.uint8)
        except UnicodeEncodeError:
            codes = None
        require(codes is not None, SOURCE.name, f"line {row + 1} has only code page 437 characters")
        cells[row, :, 0] = codes
        cells[row, :, 1] = attributes(row, line, codes)
    data = cells.tobytes()
    check(data)
    return {FILE: data}


def check(data):
    require(len(data) == ROWS * COLUMNS * 2, FILE, "4000 bytes, 80x25 cells")
    cells = np.frombuffer(data, np.uint8).reshape(ROWS, COLUMNS, 2)
    require_values(cells[..., 1], {FRAME, RULE, BRIGHT, TEXT}, FILE, "attributes")
    require((cells[PAGE_ROWS:, :, 0] == 32).all() and (cells[PAGE_ROWS:, :, 1] == BRIGHT).all(),
            FILE, "rows 19-24 are blank with attribute 14")
    page = cells[:PAGE_ROWS, :, 0]
    require(FRAME_CODES <= set(np.unique(page).tolist()), FILE,
            "the frame uses code page 437 box characters 186-188, 196, 199-201, 204, 205, 215")
    corners = (page[0, 0], page[0, -1], page[-1, 0], page[-1, -1])
    require(corners == (201, 187, 200, 188), FILE, "the frame's corners close rows 0-18")
    require(np.isin(page[:, 0], [186, 199, 200, 201, 204]).all() and
            np.isin(page[:, -1], [182, 185, 186, 187, 188]).all(), FILE, "the frame's sides are whole")
    printable = (page >= 32) & (page < 127) | np.isin(page, list(BOX_CODES))
    require(printable.all(), FILE, "the page holds text and box characters only")
