// The page's timeline: the run on screen, the run a seek starts (which replaces it once it
// holds at its frame; the picture on screen stays until then, and a newer seek drops it), the
// survey of the show's frames and scenes, and runs held at frames on the way (checkpoints),
// from which a seek runs on instead of from the start. Keys typed on the page are kept as
// KEY@fN, at the frame they were typed at, as the window keeps them: a seek back keeps those
// before its frame and drops the rest, and a run started with them shows the same frames.
"use strict";

const kCheckpointEvery = 4000;  // frames (about 57 s): at most this far on virtual time for a seek

class Timeline {
  // page: hears of changes (update()), offers the start, fails; argsFor(keys): the program's
  // arguments for a run with that key script; baseKeys: the settings' key script.
  constructor(page, presenter, argsFor, baseKeys, logFrames) {
    this.page = page;
    this.presenter = presenter;
    this.argsFor = argsFor;
    this.baseKeys = baseKeys;
    this.logFrames = logFrames;
    this.first = null;        // the run of the settings, until the visitor starts it
    this.current = null;      // the run on screen
    this.pending = null;      // {run, frame}: the seek's run on its way to its frame
    this.paused = false;      // the run on screen, or the one a seek lands on, holds
    this.typed = [];          // {entry, frame}: the keys typed on the page, in order
    this.queued = [];         // [code, shift]: keys typed while paused or seeking, for when the show goes on
    this.checkpoints = [];    // {frame, keys, run, ready}
    this.survey = null;       // {run, times, scenes, frames}: the survey on its way
    this.known = null;        // {times, scenes, frames}: the last whole survey
    this.shownFrame = 0;      // the newest frame presented
  }

  // The run of the settings, which holds where watching starts until the visitor starts it.
  begin(paused) {
    this.paused = paused;
    this.first = this.launch(this.baseKeys, (m) => {
      if (this.logFrames > 0) m._WebLogFrames(this.logFrames);
    });
    this.resurvey();
    return this.first;
  }

  // The visitor started the show.
  go() {
    const run = this.first;
    this.first = null;
    this.land(run);
  }

  launch(keys, setUp) {
    const run = new ShowRun(this);
    run.start(this.argsFor(keys), setUp).catch((e) => this.failed(run, String(e)));
    return run;
  }

  // --- what the runs say ---

  stageInspector(module, rgba, width, height) { this.page.stageInspector(module, rgba, width, height); }

  held(run) {
    if (run === this.pending?.run) {
      this.land(run);
    } else if (run === this.first) {
      this.page.offerStart();
    } else if (run === this.current) {
      this.page.update();
    } else {
      const checkpoint = this.checkpoints.find((c) => c.run === run);
      if (checkpoint !== undefined) checkpoint.ready = true;
      this.buildCheckpoints();
    }
  }

  land(run) {
    if (this.current !== run) {
      this.current?.abandon();
      this.presenter.forgetWaiting();
      this.current = run;
      run.show();
    }
    this.pending = null;
    this.shownFrame = run.heldAt.frame;
    this.page.landed();
    run.module._WebGo(this.paused ? 1 : 0);
    if (!this.paused) this.typeQueued();
    run.letGo();
    for (const other of this.background()) other.unpark();
    this.buildCheckpoints();
    this.page.update();
  }

  // A key the run on screen typed. One it typed while a seek's run was on its way to replace
  // it (in the frame before the seek) is kept if it comes before the seek's frame, and the
  // seek starts again to have it; at or after that frame it is the future the seek leaves.
  keyTyped(run, entry, frame) {
    if (run !== this.current) return;
    const replaced = this.pending !== null && this.pending.run !== run;
    if (replaced && frame >= this.pending.frame) return;
    this.typed.push({ entry, frame });
    this.keysChanged();
    if (replaced) this.seek(this.pending.frame);
  }

  failed(run, message) {
    if (run === this.first || run === this.current) this.page.fail(message);
  }

  ended(run, exitCode) {
    run.ended = true;
    if (run === this.current) this.page.showEnded(run, exitCode);
  }

  surveyTimes(run, first, times) {
    if (run !== this.survey?.run) return;
    this.survey.times.length = first;
    for (const t of times) this.survey.times.push(t);
  }

  surveyScene(run, frame, name) {
    if (run !== this.survey?.run) return;
    if (this.survey.scenes.length === 0 && frame > 0) this.survey.scenes.push({ frame: 0, name: "shell" });
    this.survey.scenes.push({ frame, name });
  }

  surveyEnd(run, frames) {
    if (run !== this.survey?.run) return;
    const { times, scenes } = this.survey;
    if (scenes.length === 0) scenes.push({ frame: 0, name: "shell" });
    this.known = { times, scenes, frames };
    this.survey = null;
    this.buildCheckpoints();
    this.page.update();
  }

  // While a seek runs, the other runs on virtual time wait for it.
  mayRun(run) { return this.pending === null || run === this.pending.run; }

  background() {
    const runs = this.checkpoints.map((c) => c.run);
    if (this.survey !== null) runs.push(this.survey.run);
    return runs;
  }

  // --- the keys ---

  // A key pressed on the page for the show; true if it is one the show is typed (see WebKey).
  // While paused or seeking it waits, as in the window, until the show goes on: resumed,
  // stepped, or landed on a frame it plays from.
  sendKey(code, shift) {
    if (this.pending !== null || this.current === null || this.paused) {
      this.queued.push([code, shift]);
      return true;
    }
    return this.typeOn(this.current, code, shift);
  }

  typeOn(run, code, shift) {
    const m = run.module;
    m.stringToUTF8(code, m._WebKeyCode(), 32);
    return m._WebKey(shift ? 1 : 0) !== 0;
  }

  // The keys that waited, typed by the run on screen at its next frame.
  typeQueued() {
    for (const [code, shift] of this.queued) this.typeOn(this.current, code, shift);
    this.queued = [];
  }

  script(keys) { return [this.baseKeys, keys].filter((k) => k !== "").join(","); }

  // The keys typed up to and with the frame, as a key script.
  typedUpTo(frame) { return this.typed.filter((t) => t.frame <= frame).map((t) => t.entry).join(","); }

  // The settings' keys and those typed so far: what replays the session.
  keyScript() { return this.script(this.typedUpTo(Infinity)); }

  keysChanged() {
    for (const c of this.checkpoints.filter((c) => c.keys !== this.typedUpTo(c.frame))) this.dropCheckpoint(c);
    this.resurvey();
    this.buildCheckpoints();
  }

  resurvey() {
    this.survey?.run.abandon();
    const run = this.launch(this.script(this.typedUpTo(Infinity)), (m) => m._WebSurvey());
    this.survey = { run, times: [], scenes: [], frames: 0 };
  }

  // --- the checkpoints ---

  dropCheckpoint(checkpoint) {
    checkpoint.run.abandon();
    this.checkpoints.splice(this.checkpoints.indexOf(checkpoint), 1);
  }

  // One run at a time goes to the next frame that has no checkpoint.
  buildCheckpoints() {
    if (this.known === null || this.checkpoints.some((c) => !c.ready)) return;
    for (let frame = 0; frame < this.known.frames; frame += kCheckpointEvery) {
      if (this.checkpoints.some((c) => c.frame === frame)) continue;
      const keys = this.typedUpTo(frame);
      const run = this.launch(this.script(keys), (m) => m._WebLandAt(frame));
      this.checkpoints.push({ frame, keys, run, ready: false });
      return;
    }
  }

  // --- seeking ---

  lastFrame() { return this.known === null ? Infinity : this.known.frames - 1; }

  // Where the timeline stands: the seek's frame while one runs, else the frame on screen.
  here() {
    if (this.pending !== null) return this.pending.frame;
    return this.current?.heldAt?.frame ?? this.shownFrame;
  }

  timeOf(frame) {
    const times = this.known?.times ?? this.survey?.times ?? [];
    return frame < times.length ? times[frame] : null;
  }

  // The first frame completed at or after the moment, or the last.
  frameAtOrAfter(ns) {
    const times = this.known.times;
    let low = 0, high = times.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (times[middle] < ns) low = middle + 1;
      else high = middle;
    }
    return Math.min(low, times.length - 1);
  }

  seek(target) {
    if (this.current === null) return;
    const frame = Math.max(0, Math.min(Math.round(target), this.lastFrame()));
    // The keys typed at and after the frame belong to the future that the seek leaves.
    const kept = this.typed.filter((t) => t.frame < frame);
    if (kept.length < this.typed.length) {
      this.typed = kept;
      this.keysChanged();
    }
    this.pending?.run.abandon();
    this.pending = null;
    const script = this.typed.map((t) => t.entry).join(",");
    let best = null;
    for (const c of this.checkpoints) {
      if (c.ready && c.frame <= frame && (best === null || c.frame > best.frame)) best = c;
    }
    const onScreen = this.current;
    const at = onScreen.heldAt?.frame ?? this.shownFrame;
    if (!onScreen.abandoned && !onScreen.ended && frame > at && (best === null || frame - at < frame - best.frame)) {
      // Forward, nearer than any checkpoint: the run on screen goes on to the frame.
      this.pending = { run: onScreen, frame };
      onScreen.module._WebLandAt(frame);
      onScreen.letGo();
    } else if (best === null) {
      onScreen.module._WebPause();
      const run = this.launch(this.script(script), (m) => {
        m._WebLandAt(frame);
        if (this.logFrames > 0) m._WebLogFrames(this.logFrames);
      });
      this.pending = { run, frame };
    } else {
      onScreen.module._WebPause();
      this.checkpoints.splice(this.checkpoints.indexOf(best), 1);
      const run = best.run;
      this.pending = { run, frame };
      const later = this.typed.filter((t) => t.frame > best.frame).map((t) => t.entry).join(",");
      if (later !== "") {
        run.writeText(later);
        run.module._WebAddKeys();
      }
      run.module._WebLandAt(frame);
      run.letGo();
    }
    this.page.update();
  }

  togglePause() {
    this.paused = !this.paused;
    if (this.pending === null && this.current !== null) {
      if (this.paused) {
        this.current.module._WebPause();
      } else {
        this.current.module._WebResume();
        this.typeQueued();
        this.current.letGo();
      }
    }
    this.presenter.wake();
    this.page.update();
  }

  step(forward) {
    if (!this.paused || this.current === null) return;
    if (!forward) {
      if (this.here() > 0) this.seek(this.here() - 1);
    } else if (this.pending === null && this.current.heldAt !== null) {
      this.typeQueued();  // typed at the frame stepped to
      this.current.module._WebStep();
      this.current.letGo();
    }
  }

  jump(ns) {
    const now = this.timeOf(Math.min(this.here(), this.lastFrame()));
    if (this.known === null || now === null) return;
    this.seek(this.frameAtOrAfter(Math.max(0, now + ns)));
  }

  sceneJump(forward) {
    if (this.known === null) return;
    const here = this.here();
    let target = null;
    for (const s of this.known.scenes) {
      if (forward && s.frame > here) {
        target = s.frame;
        break;
      }
      if (!forward && s.frame < here) target = s.frame;
    }
    if (target !== null) this.seek(target);
  }
}
