#!/usr/bin/python3
"""Builds the show's built-in data files and checks the layout rule of each one.

    tools/make_data.py            write every file into src/data/ and the contact sheet into docs/
    tools/make_data.py --check    rebuild in memory; fail unless the committed files are identical

Every picture, texture, sprite, font, text and table is drawn, rendered or computed here (outline
fonts come from Debian's fonts-urw-base35 and fonts-dejavu-core); the output is the same on every
run and on every x86-64 machine. A broken layout rule stops the run before any file is written.
"""
import os
import pathlib
import sys
import tempfile
import warnings

# NumPy's AVX-512 routines for log, sin, cos, arctan2 and the complex absolute value round
# differently from the C library's, which it uses everywhere else: without them the pictures
# do not depend on the processor. (On a processor without AVX-512 NumPy warns that there is
# nothing to turn off.)
os.environ.setdefault("NPY_DISABLE_CPU_FEATURES", "AVX512F AVX512CD AVX512_SKX AVX512_CLX AVX512_CNL AVX512_ICL")
warnings.filterwarnings("ignore", message="You cannot disable CPU feature")

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from data import (ball_picture, ball_sprites, box_textures, closing_screen, contact_sheet,  # noqa: E402
                  credits, dot_palette, height_map, orbit_ball, scroll_font, scroll_text, title,
                  wobble)
from data.art import MissingFont  # noqa: E402
from data.rules import RuleError  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent
DATA_DIR = ROOT / "src" / "data"
SHEET = ROOT / "docs" / "assets.png"
BUILDERS = (title, wobble, ball_picture, credits, dot_palette, box_textures, ball_sprites,
            orbit_ball, height_map, scroll_font, scroll_text, closing_screen)


def build_all():
    files = {}
    for builder in BUILDERS:
        files.update(builder.build())
    outputs = {DATA_DIR / name: content for name, content in files.items()}
    outputs[SHEET] = contact_sheet.build(files)
    return outputs


def write_atomically(path, content):
    path.parent.mkdir(parents=True, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=path.parent, prefix=f".{path.name}.")
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(content)
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def main(arguments):
    if any(a != "--check" for a in arguments):
        sys.exit("make_data: usage: make_data.py [--check]")
    try:
        outputs = build_all()
    except (RuleError, MissingFont, OSError) as error:
        sys.exit(f"make_data: {error}")
    if arguments:
        stale = [str(p.relative_to(ROOT)) for p, c in outputs.items()
                 if not p.exists() or p.read_bytes() != c]
        if stale:
            sys.exit(f"make_data: differs from the generator's output: {', '.join(stale)}")
        return
    for path, content in outputs.items():
        write_atomically(path, content)


if __name__ == "__main__":
    main(sys.argv[1:])
