"""The end scroller's text: 143 lines of up to 8 capitals, from scroll_text.txt.

The font has no Q, Y or Z shapes and draws a Y in the Q place, so the source is written in plain
capitals without Q or Z and every Y is stored as Q. An entry is a length byte and 8 character
bytes, 0 after the text.
"""
import pathlib
import re

from .rules import require

FILE = "scroll_text.bin"
SOURCE = pathlib.Path(__file__).with_name("scroll_text.txt")
ENTRIES, EMPTY, WIDTH = 143, 47, 8
STORED = set(b"ABCDEFGHIJKLMNOPQRSTUVWX ")


def read_source():
    try:
        lines = SOURCE.read_text(encoding="ascii").split("\n")
    except UnicodeDecodeError:
        lines = None
    require(lines is not None, SOURCE.name, "the text is plain ASCII")
    require(lines[-1] == "", SOURCE.name, "the text ends with a line break")
    lines = lines[:-1]
    for number, line in enumerate(lines, 1):
        require(re.fullmatch(r"[A-PR-Y ]*", line) is not None, SOURCE.name,
                f"line {number} uses capitals without Q and Z, and spaces only")
    return lines


def build():
    entries = bytearray()
    for line in read_source():
        stored = line.replace("Y", "Q").encode("ascii")
        require(len(stored) <= WIDTH, SOURCE.name, f"'{line}' has at most {WIDTH} characters")
        entries += bytes((len(stored),)) + stored.ljust(WIDTH, b"\0")
    data = bytes(entries)
    check(data)
    return {FILE: data}


def check(data):
    require(len(data) == ENTRIES * (1 + WIDTH), FILE, f"{ENTRIES} entries of 9 bytes")
    empty = 0
    for k in range(ENTRIES):
        entry = data[k * 9:(k + 1) * 9]
        length, text, rest = entry[0], entry[1:1 + entry[0]], entry[1 + entry[0]:]
        require(length == 0 or 2 <= length <= WIDTH, FILE, f"entry {k + 1} is empty or 2-8 long")
        require(set(text) <= STORED, FILE, f"entry {k + 1} holds only 'A'-'X' and spaces")
        require(not any(rest), FILE, f"entry {k + 1} is 0 after its text")
        empty += length == 0
    require(empty == EMPTY, FILE, f"{EMPTY} entries are empty")
