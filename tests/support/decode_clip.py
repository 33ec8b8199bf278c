"""Decodes an animated GIF, WebP or PNG with Pillow and prints one line per frame as players
show it: its duration in milliseconds and the CRC-32 of its RGB pixels, after a first line
with the width, height, frame count and loop count."""
import sys
import zlib

from PIL import Image, ImageSequence


def main():
    with Image.open(sys.argv[1]) as clip:
        frames = []
        for frame in ImageSequence.Iterator(clip):
            rgb = frame.convert("RGB").tobytes()
            frames.append((frame.info.get("duration", 0), zlib.crc32(rgb)))
        print(clip.size[0], clip.size[1], len(frames), clip.info.get("loop", -1))
        for duration, crc in frames:
            print(int(round(duration)), crc)


if __name__ == "__main__":
    main()
