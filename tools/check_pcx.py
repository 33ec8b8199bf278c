#!/usr/bin/python3
"""Checks that ImageMagick reads each PCX picture as the generator's strict reader does.

    tools/check_pcx.py FILE.pcx...

For every file, ImageMagick's `convert` must produce the same 320x200 RGB pixels as the strict
reader's indices looked up in the file's own 8-bit palette.
"""
import pathlib
import subprocess
import sys

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from data import pcx  # noqa: E402
from data.rules import RuleError  # noqa: E402


def imagemagick_pixels(path):
    result = subprocess.run(["convert", str(path), "-depth", "8", "rgb:-"], capture_output=True)
    if result.returncode != 0:
        raise RuleError(f"{path.name}: ImageMagick cannot read it: {result.stderr.decode().strip()}")
    return np.frombuffer(result.stdout, np.uint8)


def main(arguments):
    if not arguments:
        sys.exit("check_pcx: usage: check_pcx.py FILE.pcx...")
    try:
        for name in arguments:
            path = pathlib.Path(name)
            data = path.read_bytes()
            pixels, _ = pcx.decode(data, path.name)
            palette8 = np.frombuffer(data[-768:], np.uint8).reshape(256, 3)
            expected = palette8[pixels].reshape(-1)
            seen = imagemagick_pixels(path)
            if seen.shape != expected.shape or (seen != expected).any():
                raise RuleError(f"{path.name}: ImageMagick decodes other pixels than the strict reader")
    except (RuleError, OSError) as error:
        sys.exit(f"check_pcx: {error}")


if __name__ == "__main__":
    main(sys.argv[1:])
