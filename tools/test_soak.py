#!/usr/bin/env python3
"""The soak's checks refuse frame logs that break a promise and accept the undisturbed one."""
import importlib.machinery
import importlib.util
import os
import unittest

_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "soak")
_spec = importlib.util.spec_from_loader("soak", importlib.machinery.SourceFileLoader("soak", _path))
soak = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(soak)

BRIGHT = "3f" * 768
END = {"end": True, "exit_code": 0, "cursor_row": 18, "cursor_col": 0, "text_attr": 7}


def dac(level):
    return f"{level:02x}" * 768


def frames_of(scenes):
    """(t_us, scene, iteration, dac) for scenes given as (name, [dac per iteration])."""
    frames = []
    t_us = 0
    for name, dacs in scenes:
        for iteration, colours in enumerate(dacs, start=1):
            t_us += 14268
            frames.append((t_us, name, iteration, colours))
    return frames


# A cube that holds, then fades over its last 4 iterations; an end scroller after it.
CUBE = [BRIGHT] * 6 + [dac(40), dac(20), dac(5), dac(0)]
SHOW = [("cube", CUBE), ("endscroll", [BRIGHT] * 3)]


class SoakChecks(unittest.TestCase):
    def setUp(self):
        self.show = soak.Show(frames_of(SHOW), END)

    def test_the_undisturbed_run_passes_and_measures_its_closing(self):
        soak.check_run(self.show, [], frames_of(SHOW), END)
        self.assertEqual([s.iterations() for s in self.show.scenes], [10, 3])
        self.assertEqual(self.show.scenes[0].closing_iterations(), 4)

    def test_broken_runs_are_refused(self):
        cases = {
            "scenes": ([("endscroll", [BRIGHT] * 3)], END),
            "cube ran": ([("cube", [BRIGHT] * 10 + CUBE), SHOW[1]], END),
            "not black": ([("cube", CUBE[:-1] + [dac(1)]), SHOW[1]], END),
            "end line": (SHOW, dict(END, cursor_row=17)),
        }
        for problem, (scenes, end) in cases.items():
            with self.subTest(problem):
                with self.assertRaisesRegex(soak.Failure, problem):
                    soak.check_run(self.show, [], frames_of(scenes), end)

    def test_a_late_esc_may_start_the_closing_again(self):
        longer = [("cube", CUBE[:6] + [dac(40)] * 8 + [dac(40), dac(20), dac(5), dac(0)]), SHOW[1]]
        frames = frames_of(longer)
        with self.assertRaisesRegex(soak.Failure, "cube ran"):
            soak.check_run(self.show, [], frames, END)
        soak.check_run(self.show, ["esc@cube+0.150s"], frames, END)

    def test_an_undisturbed_run_that_misses_the_closing_cursor_is_refused(self):
        with self.assertRaisesRegex(soak.Failure, "cursor"):
            soak.Show(frames_of(SHOW), dict(END, cursor_row=0))

    def test_made_plain_keeps_esc_and_keys_typed_before_the_start(self):
        script = ["esc@cube+1.000s~0.5", "a@0", "A@cube+2s", "*@cube+2s~1", "7@water#3", "esc@0"]
        self.assertEqual(soak.made_plain(script),
                         ["esc@cube+1.000s~0.5", "a@0", "Q@cube+2s", "Q@cube+2s~1", "q@water#3", "esc@0"])

    def test_seeds_draw_every_kind_of_key(self):
        scripts = [soak.key_script(seed, self.show) for seed in range(1, 41)]
        entries = [e for script in scripts for e in script]
        self.assertTrue(any(e.startswith("esc@") for e in entries))
        self.assertTrue(any(e.endswith("@0") for e in entries))
        self.assertTrue(any("~" in e for e in entries))
        self.assertTrue(any(len(s) - len(set(s)) > 0 or len(s) >= 10 for s in scripts))
        self.assertEqual(soak.key_script(7, self.show), soak.key_script(7, self.show))


if __name__ == "__main__":
    unittest.main()
