#!/usr/bin/env python3
"""Makes the manual page from the program's own --help and --version, so that the two never
differ. The help is a usage line and a paragraph, then sections: a title line ending in a
colon, rows of a term and its text (indented, the text after two or more spaces) and lines of
plain text. Usage: make_manpage.py PROGRAM OUTPUT (OUTPUT ending in .gz is compressed)."""
import gzip
import pathlib
import re
import subprocess
import sys

ROW = re.compile(r"^  (\S.*?) {2,}(\S.*)$")


def Escaped(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def Term(term):
    """Options bold with their values in italics; any other term bold."""
    if not term.startswith("--"):
        return f"\\fB{Escaped(term)}\\fR"
    name, _, value = term.partition(" ")
    return f"\\fB{Escaped(name)}\\fR" + (f" \\fI{Escaped(value)}\\fR" if value else "")


def Blocks(lines):
    block = []
    for line in lines:
        if line:
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def Section(block):
    out = [f".SH {Escaped(block[0][:-1].upper())}"]
    text = []
    for line in block[1:]:
        row = ROW.match(line)
        if row is None and not line.startswith(" "):
            text.append(Escaped(line))
            continue
        if row is None:
            raise ValueError(f"a help row without its text: {line!r}")
        if text:
            out += [".PP", *text]
            text = []
        out += [".TP", Term(row.group(1)), Escaped(row.group(2))]
    if text:
        out += [".PP", *text]
    return out


def Page(help_text, version_line):
    lines = help_text.rstrip("\n").split("\n")
    usage = re.match(r"^usage: (\S+) (.*)$", lines[0])
    if usage is None:
        raise ValueError(f"the help does not open with a usage line: {lines[0]!r}")
    program, arguments = usage.groups()
    blocks = list(Blocks(lines[1:]))
    if not blocks or blocks[0][0].endswith(":"):
        raise ValueError("the help has no paragraph before its sections")
    description = " ".join(blocks[0])
    summary = description.split(". ")[0].rstrip(".")
    out = [
        f'.TH {program.upper()} 6 "" "{Escaped(version_line)}" "Games"',
        ".SH NAME",
        f"{program} \\- {Escaped(summary[0].lower() + summary[1:])}",
        ".SH SYNOPSIS",
        f".B {program}",
        Escaped(arguments),
        ".SH DESCRIPTION",
        Escaped(description),
    ]
    for block in blocks[1:]:
        if not block[0].endswith(":"):
            raise ValueError(f"a help section without a title: {block[0]!r}")
        out += Section(block)
    return "\n".join(out) + "\n"


def Output(program, option):
    return subprocess.run([program, option], check=True, capture_output=True, text=True).stdout


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_manpage.py PROGRAM OUTPUT")
    program, output = sys.argv[1], pathlib.Path(sys.argv[2])
    page = Page(Output(program, "--help"), Output(program, "--version").strip()).encode()
    # No time stamp in the archive, so that the same help makes the same file.
    output.write_bytes(gzip.compress(page, 9, mtime=0) if output.suffix == ".gz" else page)


if __name__ == "__main__":
    main()
