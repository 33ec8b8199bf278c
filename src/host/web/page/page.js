// The page around the show: the click or tap that starts it, the canvas it is drawn on, the
// keys it is given (with an Esc button on touch screens), the timeline's hotkeys and bar
// (timeline.js, bar.js), fullscreen, and the frame log on offer. Settings come from the address:
//   ?keys=SCRIPT  ?machine=PROFILE  ?time-of-day=HH:MM:SS.cc  ?from=SCENE  ?look=sharp|crt
//                 (as the program's options; the look is the page's, see present.js)
//   ?at=WHEN      where watching starts, as --at (?from=SCENE is ?at=SCENE+0s)
//   ?paused       held there until Space or P
//   ?headless     virtual time only, as fast as the page allows
//   ?trace[=N]    keep the frame log of the first N frames (all when no N), offered when the show ends
//   ?inspect      the inspector's view of the VGA beside the picture (the pointer on its DAC
//                 swatches shows their components; a click on its memory view, the planes)
//   ?present=exact|nearest|blend  how the frames meet the screen's refresh (see present.js)
"use strict";

const canvas = document.getElementById("screen");
const overlay = document.getElementById("overlay");
const logLink = document.getElementById("log");
const escButton = document.getElementById("esc");
const settings = new URLSearchParams(location.search);
const optionNames = ["keys", "machine", "time-of-day", "from", "at", "aspect", "look"];
const flagNames = ["headless", "inspect", "paused"];

const page = {
  startShow: false,    // true while the show holds where watching starts, for the visitor to start it
  started: false,
  startMs: 0,
  firstFrameMs: null,  // from the click to the first picture on screen
  drawn: 0,
  exitCode: null,      // the program's, once the show has ended
  error: null,
  presenter: null,     // draws the show's frames, once the settings are known
  inspector: null,     // the inspector's canvas and its view's pixels, once it has one
  timeline: null,
  bar: null,
  hotkeys: [],         // the help's rows
  presented: null,     // the newest frame presented on the canvas

  // The inspector's newest view from the run on screen, drawn at once; the picture makes room for it.
  stageInspector(module, rgba, width, height) {
    let view = this.inspector;
    if (view === null) {
      const element = document.createElement("canvas");
      element.id = "inspector";
      document.body.appendChild(element);
      element.addEventListener("mousemove", (e) => inspectorPointer(e, 0));
      element.addEventListener("click", (e) => inspectorPointer(e, 1));
      view = this.inspector = { element, context: element.getContext("2d", { alpha: false }), pixels: null };
      this.presenter.relayout();
    }
    if (view.element.width !== width || view.element.height !== height) {
      view.element.width = width;
      view.element.height = height;
      const ratio = window.devicePixelRatio || 1;
      view.element.style.width = width / ratio + "px";
      view.element.style.height = height / ratio + "px";
      // The bar and the help keep to the picture's side.
      document.body.style.setProperty("--beside", width / ratio + "px");
    }
    view.pixels = new Uint8ClampedArray(module.HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
    view.context.putImageData(new ImageData(view.pixels, width, height), 0, 0);
  },

  presentedFrame(number) {
    this.presented = number;
    this.timeline.shownFrame = number;
    if (!this.bar.element.hidden) this.bar.update();
  },
  update() { this.bar.update(); },

  fail(message) {
    this.error = message;
    overlay.textContent = "unchained: " + message;
    overlay.className = "error";
    overlay.style.display = "flex";
  },

  // The settings were good and the show holds where watching starts: it waits for the click or tap.
  offerStart() {
    this.startShow = true;
    overlay.textContent = matchMedia("(pointer: coarse)").matches ? "tap to start" : "click to start";
  },

  // A run landed on screen: its show goes on from there.
  landed() {
    this.exitCode = null;
    document.body.classList.add("playing");
  },

  showEnded(run, exitCode) {
    this.exitCode = exitCode;
    document.body.classList.remove("playing");
    if (!settings.has("trace")) return;
    const text = run.module.UTF8ToString(run.module._WebFrameLog(), run.module._WebFrameLogSize());
    logLink.href = URL.createObjectURL(new Blob([text], { type: "application/json" }));
    logLink.style.display = "block";
  },
};

// The program of the run on screen, once the show has started.
const Shown = () => page.timeline?.current?.module ?? null;

// The page's state and the frame log, for whoever drives the page (the browser tests).
window.unchained = {
  get started() { return page.started; },
  get firstFrameMs() { return page.firstFrameMs; },
  get drawn() { return page.drawn; },
  get exitCode() { return page.exitCode; },
  get error() { return page.error; },
  frames: () => Shown()?._WebFrames() ?? 0,
  scene: () => Shown().UTF8ToString(Shown()._WebScene()),
  sceneFrame: () => Shown()._WebSceneFrame(),
  keyboard: () => JSON.parse(Shown().UTF8ToString(Shown()._WebKeyboard())),
  frameLog: () => Shown().UTF8ToString(Shown()._WebFrameLog(), Shown()._WebFrameLogSize()),
  // The timeline: where it stands, whether paused or seeking, the frame the run on screen
  // holds at (its frame log line, parsed; null while it plays), the newest frame the canvas
  // presented, the frames and scenes once
  // surveyed (and whether that survey had the keys typed so far), the keys typed as a
  // script, and the last link copied.
  timeline() {
    const t = page.timeline;
    const line = t.current === null ? "" : t.current.module.UTF8ToString(t.current.module._WebHeldFrame());
    return { here: t.here(), paused: t.paused, seeking: t.pending !== null, held: line === "" ? null : JSON.parse(line),
             presented: page.presented,
             frames: t.known?.frames ?? null, scenes: t.known?.scenes ?? null, surveyed: t.survey === null, keys: t.keyScript(),
             checkpoints: t.checkpoints.filter((c) => c.ready).map((c) => c.frame), barShown: !page.bar.element.hidden,
             helpShown: !page.bar.help.hidden, link: page.bar.copied };
  },
  seek: (frame) => page.timeline.seek(frame),  // as the bar seeks
  // The inspector's view and where its canvas is, or null before it has one; the colour of
  // its pixel (x, y) as [R, G, B], or all its pixels' R, G, B in rows; where a DAC entry's
  // swatch lies in it.
  inspector() {
    const view = page.inspector;
    if (view === null) return null;
    const box = view.element.getBoundingClientRect();
    return { width: view.element.width, height: view.element.height,
             canvas: { x: box.x, y: box.y, width: box.width, height: box.height } };
  },
  inspectorPixel(x, y) {
    const i = (y * page.inspector.element.width + x) * 4;
    return Array.from(page.inspector.pixels.subarray(i, i + 3));
  },
  inspectorRgb: () => Array.from(page.inspector.pixels.filter((_, i) => i % 4 !== 3)),
  swatch(entry) {
    const at = Module._WebInspectorSwatch(entry) >> 2;
    const [x, y] = Module.HEAP32.subarray(at, at + 2);
    return { x, y };
  },
  // The picture on screen: its raster (RGBA), where its active area lies, where the canvas is.
  picture() {
    const p = page.presenter?.picture() ?? null;
    if (p === null) return null;
    const box = canvas.getBoundingClientRect();
    return {
      width: p.width, height: p.height, activeX: p.activeX, activeY: p.activeY,
      activeWidth: p.activeWidth, activeHeight: p.activeHeight,
      rgba: Array.from(p.pixels),
      canvas: { x: box.x, y: box.y, width: box.width, height: box.height },
    };
  },
  // The show's frames each refresh presented since the last call, with their weights.
  presented: () => page.presenter.takePresented(),
};

// The program's arguments for a run with that key script in place of the settings' own.
function showArguments(keys) {
  const args = [];
  for (const [name, value] of settings) {
    if (name === "keys") {
      continue;
    } else if (optionNames.includes(name)) {
      args.push("--" + name, value);
    } else if (flagNames.includes(name)) {
      args.push("--" + name);
    } else if (name === "present") {
      continue;
    } else if (name !== "trace") {
      throw new Error("unknown setting \"" + name + "\"");
    } else if (value !== "" && !/^[1-9][0-9]*$/.test(value)) {
      throw new Error("bad trace \"" + value + "\": expected a number of frames");
    }
  }
  if (keys !== "") args.push("--keys", keys);
  args.push("PLAY");
  return args;
}

// The address of the moment on screen: its frame, the keys typed so far after the settings'
// own, paused if paused, the other settings as they are.
function MomentLink() {
  const t = page.timeline;
  const link = new URLSearchParams(settings);
  link.delete("from");
  link.delete("at");
  link.delete("keys");
  link.delete("paused");
  link.set("at", "f" + t.here());
  if (t.keyScript() !== "") link.set("keys", t.keyScript());
  if (t.paused) link.set("paused", "");
  return location.origin + location.pathname + "?" + link.toString().replace(/=(?=&|$)/g, "");
}

// The program parses the settings at once, as the command line's options, and runs up to
// where watching starts: a bad setting, or a moment the show never reaches, shows its message
// instead of the offer to start.
async function load() {
  let presentSettings;
  try {
    showArguments("");
    presentSettings = PresentSettings(settings);
  } catch (e) {
    page.fail(e.message);
    return;
  }
  await CompileShow();
  const held = () => page.timeline.paused && page.timeline.current?.heldAt != null;
  page.presenter = new Presenter(canvas, presentSettings, page, () => page.inspector?.element.width ?? 0, held);
  const logFrames = settings.has("trace") ? Number(settings.get("trace")) || Number.MAX_SAFE_INTEGER : 0;
  page.timeline = new Timeline(page, page.presenter, showArguments, settings.get("keys") ?? "", logFrames);
  page.bar = new TimelineBar(page.timeline, MomentLink);
  const first = page.timeline.begin(settings.has("paused"));
  await first.loaded;
  // The presentation's helpers are pure; the settings' run (which parsed the aspect) answers them.
  Module = first.module;
  page.hotkeys = JSON.parse(Module.UTF8ToString(Module._WebHotkeys()));
  page.hotkeys.splice(-1, 0, ["F or a double-click", "fullscreen, on or off"]);
}

function start() {
  if (!page.startShow) return;
  page.startShow = false;
  page.started = true;
  page.startMs = performance.now();
  overlay.style.display = "none";
  document.body.classList.add("playing");
  page.presenter.start();
  page.timeline.go();
}

// The pointer over the inspector's canvas, in its view's pixels.
function inspectorPointer(event, click) {
  const element = page.inspector.element;
  const box = element.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.x) * element.width / box.width);
  const y = Math.floor((event.clientY - box.y) * element.height / box.height);
  Shown()._WebInspectorPointer(x, y, click);
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    // With the keyboard locked, Esc goes to the show; holding it leaves fullscreen.
    document.documentElement.requestFullscreen().then(() => navigator.keyboard?.lock?.(["Escape"])).catch(() => {});
  }
}

// Sends the key to the show: 0 if the PC keyboard has no such key, 1 if it was typed (as a
// key script would type it), 2 if it went down or up as on the page.
function sendKey(code, shift = false) {
  return page.timeline.sendKey(code, shift);
}

const kSecondNs = 1e9;

// The timeline's keys, which never reach the show (as in the window; F or a double-click is
// the page's fullscreen); true if the event was one.
function timelineKey(event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  const t = page.timeline;
  const down = event.type === "keydown";
  const once = down && !event.repeat;
  switch (event.code) {
    case "Space":
    case "KeyP":
      if (once) t.togglePause();
      return true;
    case "Period":
    case "Comma":
      if (down) t.step(event.code === "Period");
      return true;
    case "ArrowRight":
    case "ArrowLeft": {
      const right = event.code === "ArrowRight";
      if (!down) return true;
      if (t.paused && !event.shiftKey) t.step(right);
      else t.jump((right ? 1 : -1) * (event.shiftKey ? 30 : 5) * kSecondNs);
      return true;
    }
    case "PageUp":
    case "PageDown":
      if (down) t.sceneJump(event.code === "PageDown");
      return true;
    case "Home":
      if (down) t.seek(0);
      return true;
    case "F1":
      if (once) page.bar.toggleHelp(page.hotkeys);
      return true;
    case "Slash":
      if (!event.shiftKey) return false;
      if (once) page.bar.toggleHelp(page.hotkeys);
      return true;
    case "KeyF":
      if (once) toggleFullscreen();
      return true;
    default:
      return false;
  }
}

function onKey(event) {
  if (!page.started) {
    if (event.type === "keydown" && (event.code === "Enter" || event.code === "Space")) start();
    return;
  }
  if (timelineKey(event)) {
    event.preventDefault();
    if (!page.bar.element.hidden) page.bar.update();
    return;
  }
  // A key is typed whole on its press (see WebKey): its release sends nothing, nor its repeats.
  if (event.type !== "keydown") return;
  if (event.repeat) {
    event.preventDefault();
    return;
  }
  // The browser keeps its own shortcuts.
  if (sendKey(event.code, event.shiftKey) && !event.ctrlKey && !event.metaKey && !["F5", "F11", "F12"].includes(event.code)) event.preventDefault();
}

function typeEsc() {
  sendKey("Escape");
  escButton.blur();  // Enter and Space go to the show, not to the button
}

var Module = null;  // the settings' run, once it has loaded (see load)
load();

document.addEventListener("keydown", onKey);
document.addEventListener("keyup", onKey);
overlay.addEventListener("click", start);
escButton.addEventListener("click", typeEsc);
canvas.addEventListener("dblclick", toggleFullscreen);
window.addEventListener("resize", () => page.presenter?.relayout());
// The pointer moving, or a tap anywhere, shows the bar for a while.
document.addEventListener("pointermove", () => page.bar?.pointerActive());
document.addEventListener("pointerdown", () => page.bar?.pointerActive());
