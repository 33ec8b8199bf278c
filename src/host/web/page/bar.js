// The timeline bar under the picture (the scenes as named segments, the playhead, the time
// and the frame, a control that copies the moment as a link) and the help over the picture.
// The bar shows while paused, while a seek runs and for 2 s after the pointer moves or taps;
// a click, a tap or a drag along it seeks. It needs no timer: while the show plays, each frame
// presented updates it, and while paused it shows.
"use strict";

const kBarAfterPointerMs = 2000;

class TimelineBar {
  // link(): the address of the moment on screen.
  constructor(timeline, link) {
    this.timeline = timeline;
    this.link = link;
    this.element = document.getElementById("timeline");
    this.track = document.getElementById("track");
    this.playhead = document.getElementById("playhead");
    this.moment = document.getElementById("moment");
    this.linkField = document.getElementById("link");
    this.help = document.getElementById("help");
    this.scenesKey = "";
    this.untilMs = 0;
    this.dragging = false;
    this.deferred = null;  // a drag's frame, sought once the seek that runs has landed
    this.copied = null;  // the last link copied (or shown to copy)
    this.track.addEventListener("pointerdown", (e) => this.pointerDown(e));
    this.track.addEventListener("pointermove", (e) => { if (this.dragging) this.seekTo(e); });
    this.track.addEventListener("pointerup", () => { this.dragging = false; });
    this.track.addEventListener("pointercancel", () => { this.dragging = false; });
    document.getElementById("copy-link").addEventListener("click", () => this.copyLink());
  }

  // The pointer moved or tapped: the bar shows for a while.
  pointerActive() {
    this.untilMs = performance.now() + kBarAfterPointerMs;
    this.update();
  }

  wanted() {
    const t = this.timeline;
    return t.current !== null && (t.paused || t.pending !== null || performance.now() < this.untilMs || this.dragging);
  }

  update() {
    if (this.deferred !== null && this.timeline.pending === null) {
      const frame = this.deferred;
      this.deferred = null;
      if (frame !== this.timeline.here()) this.timeline.seek(frame);
    }
    const shown = this.wanted();
    this.element.hidden = !shown;
    if (!shown) {
      this.linkField.hidden = true;
      return;
    }
    const t = this.timeline;
    const known = t.known ?? { scenes: t.survey?.scenes ?? [], frames: t.survey?.times.length ?? 0 };
    const frames = Math.max(1, known.frames);
    const key = known.frames + known.scenes.map((s) => s.frame + s.name).join();
    if (key !== this.scenesKey) {
      this.scenesKey = key;
      this.track.querySelectorAll(".scene").forEach((s) => s.remove());
      known.scenes.forEach((s, i) => {
        const end = i + 1 < known.scenes.length ? known.scenes[i + 1].frame : known.frames;
        const segment = document.createElement("div");
        segment.className = "scene";
        segment.style.left = (100 * s.frame) / frames + "%";
        segment.style.width = (100 * (end - s.frame)) / frames + "%";
        segment.textContent = s.name;
        segment.title = `${s.name} from f${s.frame}`;
        this.track.insertBefore(segment, this.playhead);
      });
    }
    const here = t.here();
    this.playhead.style.left = (100 * Math.min(here, frames - 1)) / Math.max(1, frames - 1) + "%";
    const ns = t.timeOf(here);
    const scene = [...known.scenes].reverse().find((s) => s.frame <= here)?.name ?? "";
    const state = t.pending !== null ? "seeking" : t.paused ? "paused" : "";
    this.moment.textContent = [scene, ns === null ? "" : (ns / 1e9).toFixed(3) + " s", "f" + here, state]
      .filter((s) => s !== "").join(" · ");
  }

  pointerDown(event) {
    this.dragging = true;
    this.track.setPointerCapture(event.pointerId);
    this.seekTo(event);
  }

  // The bar's first pixel is the first frame, its last pixel the last, as in the window.
  seekTo(event) {
    const t = this.timeline;
    if (t.known === null) return;
    const box = this.track.getBoundingClientRect();
    const across = Math.min(Math.max(event.clientX - box.x, 0), box.width - 1);
    const frame = Math.floor((across * (t.known.frames - 1)) / Math.max(1, box.width - 1));
    // Dragging, the picture follows as fast as the seeks land, each going to where the pointer is then.
    if (t.pending !== null && event.type === "pointermove") this.deferred = frame;
    else if (frame !== t.here()) t.seek(frame);
    this.pointerActive();
  }

  // The clipboard takes the link; where it is refused, the link shows in a field to copy.
  copyLink() {
    document.getElementById("copy-link").blur();  // Space and Enter go to the timeline, not to the button
    const link = this.link();
    this.copied = link;
    const show = () => {
      this.linkField.value = link;
      this.linkField.hidden = false;
      this.linkField.select();
    };
    if (navigator.clipboard?.writeText === undefined) {
      show();
      return;
    }
    navigator.clipboard.writeText(link).then(() => {
      this.moment.textContent = "link copied";
    }, show);
  }

  toggleHelp(rows) {
    if (this.help.childElementCount === 0) {
      const table = document.createElement("table");
      for (const [keys, action] of rows) {
        const row = table.insertRow();
        row.insertCell().textContent = keys;
        row.insertCell().textContent = action;
      }
      this.help.appendChild(table);
    }
    this.help.hidden = !this.help.hidden;
  }
}
