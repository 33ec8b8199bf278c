#!/usr/bin/env python3
"""The player's speed in one table: the whole show headless against real time, start-up,
video export and the lossless master against ffmpeg alone on the same frames and settings
(the master on two cores, against real time too), and the window's CPU in
each scene against a DOS emulator running a trivial page-flip loop on the same display, with
what waking alone costs at the rates both wake at, and what waking and storing every pixel
of the window's canvas costs at the player's rate, and showing it in a window as well.

Usage: bench/compare.py [--runs N] [--window-seconds S] [--window-runs N] [--skip-window] [--skip-video]
Needs the Release build in build/, Xvfb and ffmpeg (tools/install-deps); installs Debian's
dosbox and nasm when they are missing (the emulator comparison only)."""
import argparse
import json
import math
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BINARY = os.path.join(ROOT, "build", "unchained")
PACING_FLOOR = os.path.join(ROOT, "build", "bench", "pacing_floor")
SCENE_COST = os.path.join(ROOT, "build", "bench", "scene_cost")
DOS_CYCLES = 26800
# The window's canvas at --scale 2: the picture and its border.
WINDOW_CANVAS = "656x497"


def timed(command, **kwargs):
    """Wall seconds of one whole process, and what it wrote on stderr."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True, **kwargs)
    return time.perf_counter() - start, done.stderr


def virtual_seconds(stderr):
    match = re.search(r"([0-9.]+) s virtual", stderr)
    if not match:
        sys.exit("no summary line from the player: " + stderr)
    return float(match.group(1))


def headless(runs, options, scratch):
    ratios = []
    for _ in range(runs):
        wall, err = timed([BINARY, "--headless", *options, "PLAY"], cwd=scratch)
        ratios.append(virtual_seconds(err) / wall)
    return statistics.median(ratios)


def start_up_ms(runs):
    times = [timed([BINARY, "--version"])[0] for _ in range(runs)]
    return 1000 * statistics.median(times)


def in_turns(ours, alone, ours_first_s, runs):
    """The medians of runs timings each of the command ours (the first already made) and of
    alone. The two take turns, so that the load of a shared machine, which changes over
    minutes, falls on both alike."""
    ours_s = [ours_first_s]
    alone_s = []
    for _ in range(runs):
        alone_s.append(timed(alone)[0])
        if len(ours_s) < runs:
            ours_s.append(timed(ours)[0])
    return statistics.median(ours_s), statistics.median(alone_s)


def video(runs, scratch):
    ours = os.path.join(scratch, "show.mp4")
    raw = os.path.join(scratch, "show.yuv")
    again = os.path.join(scratch, "again.mp4")
    export = [BINARY, "--headless", "--video", ours, "PLAY"]
    ours_first_s = timed(export)[0]
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", ours, "-f", "rawvideo", "-pix_fmt", "yuv420p", raw], check=True)
    # The same frames, size and encoder settings as the player's (see video_encoder.cpp).
    encode = ["ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "960x720", "-r", "70",
              "-i", raw, "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-g", "140", again]
    medians = in_turns(export, encode, ours_first_s, runs)
    os.remove(raw)
    return medians


def session_processes(pid):
    """The processes of the session pid leads (the player forks its runs of the show)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        if int(fields[3]) == pid:  # the session id
            found.append(int(entry))
    return found


def cpu_and_wakes(pid):
    """Time the threads of the session's processes have spent on a processor, to the
    nanosecond (the clock ticks of /proc/PID/stat are too coarse for a few seconds at a few
    per cent), and how many times they have gone to sleep and woken up."""
    seconds = 0
    wakes = 0
    for process in session_processes(pid):
        try:
            tasks = os.listdir(f"/proc/{process}/task")
        except FileNotFoundError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{process}/task/{task}/schedstat") as stat:
                    seconds += int(stat.read().split()[0]) / 1e9
                with open(f"/proc/{process}/task/{task}/status") as status:
                    wakes += int(re.search(r"^voluntary_ctxt_switches:\s*(\d+)", status.read(), re.M).group(1))
            except FileNotFoundError:  # a thread that has just ended
                pass
    return seconds, wakes


def cpu_share(command, env, settle, seconds, cwd=None):
    """Fraction of one core the process and the others of its session used over seconds,
    after settle seconds, and their wake-ups per second."""
    process = subprocess.Popen(command, env=env, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        time.sleep(settle)
        if process.poll() is not None:
            return float("nan"), float("nan")
        (cpu_before, wakes_before), at = cpu_and_wakes(process.pid), time.perf_counter()
        time.sleep(seconds)
        (cpu_after, wakes_after), end = cpu_and_wakes(process.pid), time.perf_counter()
        return (cpu_after - cpu_before) / (end - at), (wakes_after - wakes_before) / (end - at)
    finally:
        stop(process)


def pacing_floor(rate, seconds, canvas=None, env=None):
    """Fraction of one core that a process doing nothing but waking rate times a second uses;
    with a canvas size, storing every pixel of such a canvas at each wake as well; with the
    environment of an X display, on the window's own canvas there, shown at each wake (NaN
    where no such window opens)."""
    command = [PACING_FLOOR, f"{rate:.3f}", str(seconds)] + ([canvas] if canvas else []) + (["shown"] if env else [])
    done = subprocess.run(command, stdout=subprocess.PIPE, text=True, env=env, check=env is None)
    return float(done.stdout) if done.returncode == 0 else float("nan")


def stop(process):
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=10)
    except ProcessLookupError:
        process.wait()
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def ensure_dos_tools():
    missing = [p for p in ("dosbox", "nasm") if shutil.which(p) is None]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends", *missing], check=True,
                   env={**os.environ, "DEBIAN_FRONTEND": "noninteractive"})


def scenes(scratch):
    """Each scene, in order, with how long the headless run with pixels took to get to it
    (what --from spends before the window shows it) and its display frames per second."""
    trace = os.path.join(scratch, "scenes.trace")
    wall, err = timed([BINARY, "--headless", "--trace", trace, "PLAY"])
    speed = virtual_seconds(err) / wall
    spans = {}  # per scene: its first frame's time, its last's, and how many
    with open(trace) as log:
        for line in log:
            entry = json.loads(line)
            scene = entry.get("scene")  # the last line, the end, names none
            if scene and scene != "shell":
                at = entry["t_us"] / 1e6
                first, _, count = spans.get(scene, (at, at, 0))
                spans[scene] = (first, at, count + 1)
    return [(scene, first / speed, (count - 1) / (last - first) if last > first else float("nan"))
            for scene, (first, last, count) in spans.items()]


def machine_alone(runs):
    """Per scene, the machine's own CPU per displayed frame in microseconds, with its caches
    emptied at every frame as the window's pacing leaves them (bench/scene_cost.cpp --cold)."""
    done = subprocess.run([SCENE_COST, "--cold", str(runs)], stdout=subprocess.PIPE, text=True, check=True)
    return {name: float(per_frame) for name, _, _, per_frame in (line.split() for line in done.stdout.splitlines()[1:])}


def window(seconds, runs, scratch):
    """The DOS emulator's share of a core and its wake-ups per second; per scene the player's
    share, its wake-ups, its ratio to the emulator's share and the share of a core the machine
    alone takes at the scene's frame rate with its caches emptied; and the share and ratio of
    waking at the player's rate to store and show every pixel of the window's canvas. Each
    measurement is paired with one of the emulator taken just before it, so that the load of a
    shared host, which drifts over minutes, falls on both alike; a ratio is the median of the
    pairs'."""
    ensure_dos_tools()
    flip = os.path.join(scratch, "FLIP.COM")
    subprocess.run(["nasm", "-f", "bin", "-o", flip, os.path.join(HERE, "dos", "flip.asm")], check=True)
    conf = os.path.join(scratch, "dosbox.conf")
    with open(conf, "w") as out:
        out.write(f"[cpu]\ncore=normal\ncycles={DOS_CYCLES}\n[sdl]\noutput=surface\n[render]\nframeskip=0\n"
                  "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n")
    # Xvfb picks a free display and names it on the pipe.
    reader, writer = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(writer), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(writer,))
    os.close(writer)
    with os.fdopen(reader) as named:
        display = ":" + named.readline().strip()
    try:
        env = {**os.environ, "DISPLAY": display, "SDL_AUDIODRIVER": "dummy"}
        dosbox = ["dosbox", "-conf", conf, "-c", f"mount c {scratch}", "-c", "c:", "-c", "FLIP.COM"]

        def dos_share():
            for _ in range(3):  # it has been seen to quit at start on a loaded machine: try again
                share, wakes = cpu_share(dosbox, env, 3, seconds)
                if not math.isnan(share):
                    return share, wakes
            return float("nan"), float("nan")

        dos_all = []
        dos_wakes = []
        rows = []
        machine = machine_alone(runs)
        for scene, seek, fps in scenes(scratch):
            shares = []
            wakes = []
            ratios = []
            for _ in range(runs):
                dos, dos_woke = dos_share()
                share, woke = cpu_share([BINARY, "--scale", "2", "--from", scene, "PLAY"], env, 2 + 2 * seek, seconds,
                                        cwd=scratch)
                dos_all.append(dos)
                dos_wakes.append(dos_woke)
                shares.append(share)
                wakes.append(woke)
                ratios.append(share / dos)
            rows.append((scene, median(shares), median(wakes), median(ratios), machine.get(scene, math.nan) * fps / 1e6))
        # The least a window whose whole picture changes every frame costs here, before the
        # machine runs: what the wobble's figure cannot go under.
        rate = median([wakes for _, _, wakes, _, _ in rows])
        shown = []
        shown_ratios = []
        for _ in range(runs if not math.isnan(rate) else 0):
            dos, _ = dos_share()
            shown.append(pacing_floor(rate, seconds, WINDOW_CANVAS, env))
            shown_ratios.append(shown[-1] / dos)
        return median(dos_all), median(dos_wakes), rows, (median(shown), median(shown_ratios))
    finally:
        xvfb.terminate()
        xvfb.wait()


def lossless(runs, scratch):
    """The lossless master of the whole show against ffmpeg's FFV1 encoder alone on the same
    frames, from raw video, with the same settings, both on the first two cores."""
    two_cores = ["taskset", "-c", "0,1"]
    ours = os.path.join(scratch, "master.mkv")
    raw = os.path.join(scratch, "master.bgr0")
    again = os.path.join(scratch, "again.mkv")
    export = [*two_cores, BINARY, "--headless", "--lossless", "--video", ours, "PLAY"]
    ours_first_s, err = timed(export)
    show_s = virtual_seconds(err)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", ours, "-f", "rawvideo", "-pix_fmt", "bgr0", raw], check=True)
    # The same frames, size, pixels and encoder settings as the player's (see video_encoder.cpp).
    encode = [*two_cores, "ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", "720x480",
              "-r", "70", "-i", raw, "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", again]
    ours_median, alone_median = in_turns(export, encode, ours_first_s, runs)
    os.remove(raw)
    return ours_median, alone_median, show_s


def median(values):
    """The median of the measurements that were made (a process that quit early gives none)."""
    made = [v for v in values if not math.isnan(v)]
    return statistics.median(made) if made else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--window-seconds", type=float, default=4)
    parser.add_argument("--window-runs", type=int, default=3)
    parser.add_argument("--skip-window", action="store_true")
    parser.add_argument("--skip-video", action="store_true")
    args = parser.parse_args()
    if not os.access(BINARY, os.X_OK):
        sys.exit("build the player first: cmake -S . -B build && cmake --build build")
    rows = []
    with tempfile.TemporaryDirectory() as scratch:
        plain = headless(args.runs, [], scratch)
        traced = headless(args.runs, ["--trace", os.path.join(scratch, "show.trace")], scratch)
        rows.append(("headless, whole show", f"{plain:.0f}x real time", ""))
        rows.append(("headless with --trace", f"{traced:.0f}x real time", ""))
        rows.append(("--version start-up", f"{start_up_ms(max(args.runs, 20)):.1f} ms", ""))
        if not args.skip_video:
            ours, alone = video(min(args.runs, 3), scratch)
            rows.append(("--video, whole show", f"{ours:.2f} s", f"{ours / alone:.2f}x ffmpeg alone ({alone:.2f} s)"))
            ours, alone, show = lossless(min(args.runs, 3), scratch)
            rows.append(("--lossless master, whole show, 2 cores", f"{ours:.2f} s",
                         f"{ours / alone:.2f}x ffmpeg's FFV1 alone ({alone:.2f} s), {show / ours:.2f}x real time"))
        if not args.skip_window:
            dos, dos_wakes, scenes_cpu, (shown, shown_ratio) = window(args.window_seconds, args.window_runs, scratch)
            rows.append(("DOS emulator page flip", f"{100 * dos:.1f}% of a core",
                         f"cycles {DOS_CYCLES}, {dos_wakes:.0f} wake-ups/s"))
            for scene, share, wakes, ratio, alone in scenes_cpu:
                rows.append((f"window --scale 2, {scene}", f"{100 * share:.1f}% of a core",
                             f"{ratio:.2f}x the emulator (the machine alone {alone / dos:.2f}x), {wakes:.0f} wake-ups/s"))
            # What waking alone costs at those rates: the part of each figure that no work
            # saved can take away.
            player_wakes = median([wakes for _, _, wakes, _, _ in scenes_cpu])
            for rate, whose in ((player_wakes, "the player's"), (dos_wakes, "the emulator's")):
                if not math.isnan(rate):
                    floor = pacing_floor(rate, args.window_seconds)
                    rows.append((f"waking alone, {rate:.0f}/s", f"{100 * floor:.2f}% of a core", f"{whose} wake-ups, no work"))
            # A scene that changes its whole picture every frame (the wobble) stores every pixel
            # of the canvas at each wake, whatever the painting costs besides.
            if not math.isnan(player_wakes):
                floor = pacing_floor(player_wakes, args.window_seconds, WINDOW_CANVAS)
                rows.append((f"waking and storing a {WINDOW_CANVAS} canvas, {player_wakes:.0f}/s",
                             f"{100 * floor:.2f}% of a core",
                             f"{floor / dos:.2f}x the emulator: every pixel stored once a wake, nothing looked up"))
                if not math.isnan(shown):
                    rows.append((f"and showing it in a window, {player_wakes:.0f}/s", f"{100 * shown:.2f}% of a core",
                                 f"{shown_ratio:.2f}x the emulator: as the player shows it, before the machine runs"))
    width = max(len(r[0]) for r in rows)
    middle = max(len(r[1]) for r in rows)
    print(f"{'measure':<{width}}  {'figure':>{middle}}  ratio")
    for name, figure, ratio in rows:
        print(f"{name:<{width}}  {figure:>{middle}}  {ratio}")


if __name__ == "__main__":
    main()
