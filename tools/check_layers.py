#!/usr/bin/env python3
"""Checks who may include whom in src/: the emulated PC knows nothing of the show, the helpers
below the scenes know nothing of the shell that sequences them, and nothing of the show knows a
host. Prints each include that breaks a rule and exits 1 if there is one."""
import pathlib
import re
import sys

# A folder, and the folders it may include from (its own always).
ALLOWED = {
    "platform": {"data"},
    "maths": set(),
    "rotation": {"maths"},
    "video": {"platform", "data", "maths"},
    "scenes": {"platform", "data", "maths", "rotation", "video"},
    "shell": {"platform", "data", "maths", "rotation", "video", "scenes"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def Breaks(src):
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in ALLOWED:
            continue
        for used in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if used != folder and used not in ALLOWED[folder]:
                yield f"{path.relative_to(src)} includes from {used}/"


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent / "src")
    breaks = list(Breaks(src))
    for line in breaks:
        print(line)
    return 1 if breaks else 0


if __name__ == "__main__":
    sys.exit(main())
