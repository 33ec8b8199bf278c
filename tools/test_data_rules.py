#!/usr/bin/python3
"""The layout checks of tools/make_data.py reject files that break their rules.

Each case takes a committed file, breaks one rule the way a faulty generator could, and expects
the file's check to name the rule.
"""
import pathlib
import sys
import unittest

import numpy as np

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from data import (ball_picture, ball_sprites, box_textures, closing_screen, credits,  # noqa: E402
                  dot_palette, height_map, orbit_ball, pcx, scroll_font, scroll_text, title)
from data.rules import RuleError  # noqa: E402

DATA = pathlib.Path(__file__).resolve().parent.parent / "src" / "data"


def load(name):
    return (DATA / name).read_bytes()


def picture(name):
    pixels, palette = pcx.decode(load(name), name)
    return pixels.copy(), palette


def reencode(pixels, palette):
    return pcx.encode(pixels, palette)


class PcxReader(unittest.TestCase):
    def test_committed_pictures_read(self):
        for name in (title.FILE, "wobble_picture.pcx", ball_picture.FILE, credits.FILE):
            pixels, _ = pcx.decode(load(name), name)
            self.assertEqual(pixels.shape, (200, 320))

    def test_run_across_a_row_end(self):
        data = bytearray(reencode(np.zeros((200, 320), np.uint8), bytes(768)))
        # Row 0 is five runs of 63 and one of 5: stretch the last over the row end.
        self.assertEqual(data[128 + 10], 0xC5)
        data[128 + 10] = 0xC6
        with self.assertRaisesRegex(RuleError, "crosses a row end"):
            pcx.decode(bytes(data), "x.pcx")

    def test_count_zero_and_short_stream(self):
        good = reencode(np.zeros((200, 320), np.uint8), bytes(768))
        zero = good[:128] + bytes((0xC0, 0)) + good[128:]
        with self.assertRaisesRegex(RuleError, "count 0"):
            pcx.decode(zero, "x.pcx")
        with self.assertRaisesRegex(RuleError, "stop exactly at pixel 64000"):
            pcx.decode(good[:-769] + bytes((0x01,)) + good[-769:], "x.pcx")

    def test_one_byte_pixels_round_trip(self):
        pixels = np.full((200, 320), 200, np.uint8)
        pixels[::2, ::3] = 0x3F
        self.assertTrue((pcx.decode(reencode(pixels, bytes(768)), "x.pcx")[0] == pixels).all())


class PictureRules(unittest.TestCase):
    def broken(self, module, name, change):
        pixels, palette = picture(name)
        change(pixels)
        with self.assertRaises(RuleError):
            module.check(reencode(pixels, palette))

    def test_title(self):
        self.broken(title, title.FILE, lambda p: p.__setitem__((100, 5), 200))   # lettering colour in the image
        self.broken(title, title.FILE, lambda p: p.__setitem__((10, 150), 157))  # lettering on a blank row
        self.broken(title, title.FILE, lambda p: p.__setitem__((45, 0), 3))      # image colour above the image

    def test_ornament_and_credits(self):
        self.broken(ball_picture, ball_picture.FILE, lambda p: p.__setitem__((0, 0), 75))
        self.broken(credits, credits.FILE, lambda p: p.__setitem__((100, 240), 60))  # ball colour off the ball
        self.broken(credits, credits.FILE, lambda p: p.__setitem__((100, 160), 0))   # hole in the ball
        self.broken(credits, credits.FILE, lambda p: p.__setitem__((190, 300), 150))  # green block at the bottom
        self.broken(credits, credits.FILE, lambda p: p.__setitem__((5, 5), 200))


class TableRules(unittest.TestCase):
    def broken(self, module, name, offset, value, checked=None):
        data = bytearray(load(name))
        data[offset] = value
        with self.assertRaises(RuleError):
            module.check(checked(bytes(data)) if checked else bytes(data))

    def test_tables(self):
        as_entries = lambda d: np.frombuffer(d, np.uint8).reshape(256, 3).astype(np.int64)  # noqa: E731
        self.broken(dot_palette, dot_palette.FILE, 3 * 223, 11, as_entries)       # brown end moved
        self.broken(dot_palette, dot_palette.FILE, 3 * 10, 1, as_entries)         # entry outside 128-254
        self.broken(box_textures, box_textures.FILE, 4096 * 2 + 7, 149)
        self.broken(ball_sprites, ball_sprites.FILE, 670 - 225 + 4 * 15 + 9, 31)  # second highlight
        self.broken(ball_sprites, ball_sprites.FILE, 0, 20)                        # ink outside a disc
        self.broken(orbit_ball, orbit_ball.FILE, 14 * 31 + 14, 17)
        self.broken(scroll_font, scroll_font.FILE, 100, 2)
        self.broken(scroll_text, scroll_text.FILE, 36 + 1, ord("Y"))
        self.broken(scroll_text, scroll_text.FILE, 0, 1)
        self.broken(closing_screen, closing_screen.FILE, 2 * 85 + 1, 7)
        self.broken(closing_screen, closing_screen.FILE, 2 * (19 * 80 + 3), ord("x"))

    def test_height_field(self):
        field = np.frombuffer(load(height_map.FILE), np.uint8).reshape(320, 200).copy()
        field[78, 99] -= 6
        with self.assertRaisesRegex(RuleError, "within 5"):
            height_map.check(field)
        entries = np.frombuffer(load(height_map.PALETTE_FILE), np.uint8).reshape(256, 3).astype(np.int64)
        entries[200, 2] += 1
        with self.assertRaisesRegex(RuleError, "equals entry 53"):
            height_map.check_palette(entries)


if __name__ == "__main__":
    unittest.main()
