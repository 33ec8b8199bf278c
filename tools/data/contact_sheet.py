"""The contact sheet: every picture, texture, sprite, glyph set and palette on one PNG."""
import io
import pathlib

import numpy as np
from PIL import Image, ImageDraw

from . import (art, ball_sprites, box_textures, closing_screen, credits, dot_palette, height_map,
               orbit_ball, pcx, scroll_font, title)

WIDTH = 1320
MARGIN = 20
BACKGROUND = (24, 24, 32)
INK = (220, 220, 230)
TEXT_FONT = pathlib.Path(__file__).resolve().parents[2] / "src" / "data" / "font8x16.bin"


def rgb(dac):
    return art.widen(np.asarray(dac)).astype(np.uint8)


def enlarge(pixels, factor):
    return np.repeat(np.repeat(pixels, factor, axis=0), factor, axis=1)


def decode_picture(files, name):
    pixels, palette = pcx.decode(files[name], name)
    return pixels, np.frombuffer(palette, np.uint8).reshape(256, 3).astype(np.int64)


def pictures(files):
    items = []
    for name, caption in ((title.FILE, "title picture"), ("wobble_picture.pcx", "wobble picture"),
                          ("ball_picture.pcx", "ornament (ball scene, colours 0-74)"),
                          (credits.FILE, "credits picture (all blocks revealed)")):
        pixels, palette = decode_picture(files, name)
        items.append((caption, enlarge(rgb(palette)[pixels], 2)))
    return items


def textures(files):
    data = np.frombuffer(files[box_textures.FILE], np.uint8).reshape(6, 64, 64)
    colours = rgb(dot_palette.full())
    shown = box_textures.flip_face_pictures(data)
    tiles = [np.pad(enlarge(colours[t], 3), ((0, 0), (0, 12), (0, 0))) for t in shown]
    return "box textures as shown (dot-object palette; the first is also the star-field window)", \
        np.concatenate(tiles, axis=1)


def sprites(files):
    ramps = np.zeros((256, 3), dtype=np.int64)
    for c in range(16, 80):
        level = 4 * ((c - 16) % 16)
        ramps[c] = ((level,) * 3, (level, 0, 0), (0, level, 0), (0, 0, level))[(c - 16) // 16]
    colours = rgb(ramps)
    colours[0] = BACKGROUND
    rows = []
    for variant in range(4):
        cells = []
        for bitmap in ball_sprites.split(files[ball_sprites.FILE]):
            shifted = np.where(bitmap > 0, bitmap + 16 * variant, 0)
            cell = np.zeros((15, 15), dtype=np.int64)
            cell[:bitmap.shape[0], :bitmap.shape[1]] = shifted
            cells.append(np.pad(enlarge(colours[cell], 5), ((0, 6), (0, 6), (0, 0)),
                                constant_values=BACKGROUND[0]))
        rows.append(np.concatenate(cells, axis=1))
    image = np.concatenate(rows, axis=0)
    image[(image == BACKGROUND[0]).all(axis=-1)] = BACKGROUND
    return "ball sprites (stored variant 1 and the scene's three recoloured copies)", image


def orbit(files):
    image = np.frombuffer(files[orbit_ball.FILE], np.uint8).reshape(31, 31).T.astype(np.int64)
    grey = np.zeros((256, 3), dtype=np.int64)
    for k in range(16):
        grey[240 + k] = (4 * k,) * 3
    return "orbit ball", enlarge(rgb(grey)[image], 6)


def glyphs(files):
    data = np.frombuffer(files[scroll_font.FILE], np.uint8).reshape(24, 36, 36)
    colours = rgb(scroll_font.palette())
    rows = [np.concatenate(list(colours[data[r * 12:(r + 1) * 12]]), axis=1) for r in range(2)]
    return "scroll font 'A'-'X' (BIOS palette, 153 and 154 black; the Q place is a Y)", \
        enlarge(np.concatenate(rows, axis=0), 2)


def heights(files):
    field = np.frombuffer(files[height_map.FILE], np.uint8).reshape(320, 200).astype(np.int64)
    water = height_map.water_palette(np.frombuffer(files[height_map.PALETTE_FILE], np.uint8)
                                     .reshape(256, 3).astype(np.int64))
    shade = field * 15 // 32 + 20                # the water scene's colour for a flat quad
    return "height field in the water scene's colours", rgb(np.minimum(water, 63))[shade].transpose(1, 0, 2)


def palettes(files):
    strips = []
    named = [(name, decode_picture(files, name)[1]) for name in
             (title.FILE, "wobble_picture.pcx", "ball_picture.pcx", credits.FILE)]
    named += [("dot-object palette", dot_palette.full()),
              ("height-field palette (255 as the DAC keeps it)",
               np.frombuffer(files[height_map.PALETTE_FILE], np.uint8).reshape(256, 3) & 63),
              ("BIOS palette for the scroller", scroll_font.palette())]
    for name, entries in named:
        strips.append((name, enlarge(rgb(entries)[None, :], 4)[:, :, :]))
    return strips


def closing(files):
    font = np.frombuffer(TEXT_FONT.read_bytes(), np.uint8).reshape(256, 16)
    bits = np.unpackbits(font, axis=1).reshape(256, 16, 8)
    cells = np.frombuffer(files[closing_screen.FILE], np.uint8).reshape(25, 80, 2)
    colours = {8: (40, 10, 60), 12: (10, 10, 30), 13: (10, 40, 30), 14: (60, 30, 60)}
    image = np.zeros((25 * 16, 80 * 8, 3), dtype=np.uint8)
    for row in range(25):
        for column in range(80):
            code, attribute = cells[row, column]
            ink = rgb(colours[int(attribute)])
            image[row * 16:(row + 1) * 16, column * 8:(column + 1) * 8] = bits[code][..., None] * ink
    return "closing text page (after the scroller's fade-in)", image


def build(files):
    shown = pictures(files)
    blocks = [shown[:2], shown[2:],
              [textures(files)], [sprites(files), orbit(files), heights(files)], [glyphs(files)],
              [closing(files)]]
    strips = palettes(files)
    label_font = art.load_font("DejaVuSans.ttf", 14)
    height = MARGIN + sum(max(im.shape[0] for _, im in row) + 28 + MARGIN for row in blocks)
    height += len(strips) * (20 + 24) + MARGIN
    sheet = Image.new("RGB", (WIDTH, height), BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    y = MARGIN
    for row in blocks:
        x = MARGIN
        for caption, image in row:
            draw.text((x, y), caption, fill=INK, font=label_font)
            sheet.paste(Image.fromarray(image), (x, y + 22))
            x += image.shape[1] + MARGIN
        y += max(im.shape[0] for _, im in row) + 28 + MARGIN
    for caption, image in strips:
        draw.text((MARGIN, y), caption, fill=INK, font=label_font)
        sheet.paste(Image.fromarray(np.repeat(image, 5, axis=0)), (MARGIN, y + 20))
        y += 44
    out = io.BytesIO()
    sheet.save(out, format="PNG", optimize=False)
    return out.getvalue()
