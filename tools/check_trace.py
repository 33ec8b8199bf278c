#!/usr/bin/env python3
"""Checks a frame log: every line JSON, the frame lines with all their keys in order and of
their types, frames numbered one after another from 0 (from any frame where the end line
names where the outputs began, a scene or a moment, the first frame in it), time increasing,
and the end line last, with "from" and "until" where the run had them.

    tools/check_trace.py TRACE
"""
import json
import re
import sys

FRAME_KEYS = ["frame", "t_us", "scene", "scene_frame", "mode", "start", "line_compare", "image", "dac"]
END_KEYS = ["end", "exit_code", "cursor_row", "cursor_col", "text_attr"]
END_OPTIONAL_KEYS = ["from", "until"]
SCENES = {"shell", "opening", "dots", "wobble", "cube", "balls", "credits", "water", "endscroll"}
MODES = {"320x200", "320x240", "320x480", "720x400"}
# A moment as --at gives it: seconds, a frame, or seconds or an iteration within a scene.
MOMENT = re.compile(r"^([0-9]+(\.[0-9]+)?s|f[0-9]+|(" + "|".join(sorted(SCENES)) + r")(\+[0-9]+(\.[0-9]+)?s|#[0-9]+))$")


def fail(number, message):
    sys.exit(f"check_trace: line {number}: {message}")


def check_frame(number, record, first_frame, previous_us):
    if list(record) != FRAME_KEYS:
        fail(number, f"keys {list(record)}")
    if record["frame"] != first_frame + number - 1:
        fail(number, f"frame {record['frame']}, expected {first_frame + number - 1}")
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
    end = json.loads(lines[-1])
    optional = list(end)[len(END_KEYS):]
    if list(end)[:len(END_KEYS)] != END_KEYS or end["end"] is not True or \
            optional != [key for key in END_OPTIONAL_KEYS if key in optional]:
        fail(len(lines), f"not an end line: {lines[-1]}")
    if "from" in end and not (isinstance(end["from"], str) and (end["from"] in SCENES or MOMENT.match(end["from"]))):
        fail(len(lines), f"from {end['from']}")
    if "until" in end and (not isinstance(end["until"], str) or not end["until"]):
        fail(len(lines), f"until {end['until']}")
    first_frame = json.loads(lines[0]).get("frame", 0) if "from" in end and len(lines) > 1 else 0
    previous_us = -1
    for number, line in enumerate(lines[:-1], start=1):
        previous_us = check_frame(number, json.loads(line), first_frame, previous_us)
    print(f"check_trace: {len(lines) - 1} frames, exit code {end['exit_code']}")


if __name__ == "__main__":
    main()
