#!/usr/bin/env python3
"""Checks a frame log: every line JSON, the frame lines with all their keys in order and of
their types, frames numbered from 0, time increasing, and the end line last.

    tools/check_trace.py TRACE
"""
import json
import re
import sys

FRAME_KEYS = ["frame", "t_us", "scene", "scene_frame", "mode", "start", "line_compare", "image", "dac"]
END_KEYS = ["end", "exit_code", "cursor_row", "cursor_col", "text_attr"]
SCENES = {"shell", "opening", "dots", "wobble", "cube", "balls", "credits", "water", "endscroll"}
MODES = {"320x200", "320x240", "320x480", "720x400"}


def fail(number, message):
    sys.exit(f"check_trace: line {number}: {message}")


def check_frame(number, record, previous_us):
    if list(record) != FRAME_KEYS:
        fail(number, f"keys {list(record)}")
    if record["frame"] != number - 1:
        fail(number, f"frame {record['frame']}, expected {number - 1}")
    if record["t_us"] <= previous_us:
        fail(number, "time does not increase")
    if record["scene"] not in SCENES or record["mode"] not in MODES:
        fail(number, f"scene {record['scene']} / mode {record['mode']}")
    if not re.fullmatch(r"[0-9a-f]{16}", record["image"]) or not re.fullmatch(r"[0-9a-f]{1536}", record["dac"]):
        fail(number, "image or dac is not hex of the right length")
    if any(int(record["dac"][i:i + 2], 16) > 63 for i in range(0, 1536, 2)):
        fail(number, "a DAC component above 63")
    return record["t_us"]


def main():
    lines = open(sys.argv[1], encoding="ascii").read().splitlines()
    if not lines:
        sys.exit("check_trace: empty")
    previous_us = -1
    for number, line in enumerate(lines[:-1], start=1):
        previous_us = check_frame(number, json.loads(line), previous_us)
    end = json.loads(lines[-1])
    if list(end) != END_KEYS or end["end"] is not True:
        fail(len(lines), f"not an end line: {lines[-1]}")
    print(f"check_trace: {len(lines) - 1} frames, exit code {end['exit_code']}")


if __name__ == "__main__":
    main()
