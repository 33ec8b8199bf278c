#!/usr/bin/env python3
"""Makes the program's icon from the title picture: the broken chain at its middle, cut as a
square of the 4:3 picture as shown (the mode's pixels are taller than wide) and scaled
smoothly. Usage: make_icon.py TITLE_PCX SIZE OUTPUT_PNG"""
import sys

from PIL import Image

# The chain's break, in the picture's own 320x200 pixels: 130 wide by 108 high, square on a
# 4:3 screen, where each of the 200 lines is 1.2 pixels high.
CHAIN_BREAK = (95, 52, 225, 160)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_icon.py TITLE_PCX SIZE OUTPUT_PNG")
    source, size, output = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    picture = Image.open(source)
    if picture.size != (320, 200):
        sys.exit(f"make_icon.py: {source} is {picture.size[0]}x{picture.size[1]}, not 320x200")
    icon = picture.convert("RGB").crop(CHAIN_BREAK).resize((size, size), Image.LANCZOS)
    icon.save(output, optimize=True)


if __name__ == "__main__":
    main()
