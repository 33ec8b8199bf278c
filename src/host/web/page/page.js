// The page around the show: the click or tap that starts it, the canvas it is drawn on, the
// keys it is given (with an Esc button on touch screens), fullscreen, and the frame log on
// offer. Settings come from the address:
//   ?keys=SCRIPT  ?machine=PROFILE  ?time-of-day=HH:MM:SS.cc  ?from=SCENE  ?look=sharp|crt
//                 (as the program's options; the look is the page's, see present.js)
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
const optionNames = ["keys", "machine", "time-of-day", "from", "aspect", "look"];

// The page's keys whose press went to the PC and whose release has not.
const heldKeys = new Set();

const page = {
  startShow: null,     // set while the program waits for the visitor to start the show
  started: false,
  startMs: 0,
  firstFrameMs: null,  // from the click to the first picture on screen
  drawn: 0,
  exitCode: null,      // the program's, once the show has ended
  error: null,
  presenter: null,     // draws the show's frames, once the settings are known
  inspector: null,     // the inspector's canvas and its view's pixels, once it has one

  // The inspector's newest view, drawn at once; the picture makes room for it.
  stageInspector(rgba, width, height) {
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
    }
    view.pixels = new Uint8ClampedArray(Module.HEAPU8.slice(rgba, rgba + width * height * 4).buffer);
    view.context.putImageData(new ImageData(view.pixels, width, height), 0, 0);
  },

  // The program's newest frame, for the presenter (see web_host.cpp).
  stage(...frame) { this.presenter.stage(...frame); },
  nextRefresh() { return this.presenter.nextRefresh(); },

  fail(message) {
    this.error = message;
    overlay.textContent = "unchained: " + message;
    overlay.className = "error";
    overlay.style.display = "flex";
  },

  // The settings were good: the program waits for the click or tap.
  offerStart(resolve) {
    this.startShow = resolve;
    overlay.textContent = matchMedia("(pointer: coarse)").matches ? "tap to start" : "click to start";
  },

  showEnded(exitCode) {
    this.exitCode = exitCode;
    document.body.classList.remove("playing");
    if (!settings.has("trace")) return;
    const text = Module.UTF8ToString(Module._WebFrameLog(), Module._WebFrameLogSize());
    logLink.href = URL.createObjectURL(new Blob([text], { type: "application/json" }));
    logLink.style.display = "block";
  },
};

// The page's state and the frame log, for whoever drives the page (the browser tests).
window.unchained = {
  get started() { return page.started; },
  get firstFrameMs() { return page.firstFrameMs; },
  get drawn() { return page.drawn; },
  get exitCode() { return page.exitCode; },
  get error() { return page.error; },
  frames: () => Module._WebFrames(),
  scene: () => Module.UTF8ToString(Module._WebScene()),
  sceneFrame: () => Module._WebSceneFrame(),
  keyboard: () => JSON.parse(Module.UTF8ToString(Module._WebKeyboard())),
  frameLog: () => Module.UTF8ToString(Module._WebFrameLog(), Module._WebFrameLogSize()),
  // The inspector's view and where its canvas is, or null before it has one; the colour of
  // its pixel (x, y) as [R, G, B]; where a DAC entry's swatch lies in it.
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

function showArguments() {
  const args = [];
  for (const [name, value] of settings) {
    if (optionNames.includes(name)) {
      args.push("--" + name, value);
    } else if (name === "headless" || name === "inspect") {
      args.push("--" + name);
    } else if (name === "present") {
      continue;
    } else if (name !== "trace") {
      throw new Error("unknown setting \"" + name + "\"");
    } else if (value !== "" && !/^[1-9][0-9]*$/.test(value)) {
      throw new Error("bad trace \"" + value + "\": expected a number of frames");
    }
  }
  args.push("PLAY");
  return args;
}

// The program parses the settings at once, as the command line's options: a bad one shows
// its message instead of the offer to start.
function load() {
  let args;
  try {
    args = showArguments();
    page.presenter = new Presenter(canvas, PresentSettings(settings), page, () => page.inspector?.element.width ?? 0);
  } catch (e) {
    page.fail(e.message);
    return;
  }
  if (settings.has("trace")) Module._WebLogFrames(Number(settings.get("trace")) || Number.MAX_SAFE_INTEGER);
  Module.callMain(args);
}

function start() {
  if (page.startShow === null) return;
  const startShow = page.startShow;
  page.startShow = null;
  page.started = true;
  page.startMs = performance.now();
  overlay.style.display = "none";
  document.body.classList.add("playing");
  page.presenter.start();
  startShow();
}

// The pointer over the inspector's canvas, in its view's pixels.
function inspectorPointer(event, click) {
  const element = page.inspector.element;
  const box = element.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.x) * element.width / box.width);
  const y = Math.floor((event.clientY - box.y) * element.height / box.height);
  Module._WebInspectorPointer(x, y, click);
}

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    // With the keyboard locked, Esc goes to the show; holding it leaves fullscreen.
    document.documentElement.requestFullscreen().then(() => navigator.keyboard?.lock?.(["Escape"])).catch(() => {});
  }
}

// Sends the key's make or break code; false if the PC keyboard has no such key.
function sendKey(code, release) {
  // Exports are called directly: ccall would take them for the suspended program's.
  Module.stringToUTF8(code, Module._WebKeyCode(), 32);
  return Module._WebKey(release ? 1 : 0) !== 0;
}

function onKey(event) {
  if (!page.started) {
    if (event.type === "keydown" && (event.code === "Enter" || event.code === "Space")) start();
    return;
  }
  if (event.code === "KeyF" && !event.ctrlKey && !event.metaKey && !event.altKey) {
    if (event.type === "keydown" && !event.repeat) toggleFullscreen();
    event.preventDefault();
    return;
  }
  const release = event.type === "keyup";
  // A key pressed before the show, or released already when the page lost focus, sends no break.
  if (release && !heldKeys.delete(event.code)) return;
  const known = sendKey(event.code, release);
  if (known && !release) heldKeys.add(event.code);
  // The browser keeps its own shortcuts.
  if (known && !event.ctrlKey && !event.metaKey && !["F5", "F11", "F12"].includes(event.code)) event.preventDefault();
}

// Keys held while the page loses the keyboard come up on the PC, as the page sees no keyup.
function releaseHeldKeys() {
  for (const code of heldKeys) sendKey(code, true);
  heldKeys.clear();
}

function typeEsc() {
  sendKey("Escape", false);
  sendKey("Escape", true);
  escButton.blur();  // Enter and Space go to the show, not to the button
}

var Module = {
  unchainedPage: page,
  onRuntimeInitialized: load,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

document.addEventListener("keydown", onKey);
document.addEventListener("keyup", onKey);
window.addEventListener("blur", releaseHeldKeys);
document.addEventListener("visibilitychange", () => { if (document.hidden) releaseHeldKeys(); });
overlay.addEventListener("click", start);
escButton.addEventListener("click", typeEsc);
canvas.addEventListener("dblclick", toggleFullscreen);
window.addEventListener("resize", () => page.presenter?.relayout());
