// Plays the web build in headless Chromium and checks it against the headless program; both
// checks share one headless run of the whole show, which is slow in a sanitizer build.
//   node page_test.mjs PAGE_DIR UNCHAINED_BINARY WORK_DIR
// Exit 77 (skipped) where Chromium or emscripten is missing.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { DecodePng } from "./png.mjs";

const [pageDir, unchained, workDir] = process.argv.slice(2);
const kSkip = 77;
let FindChromium, LaunchChromium, Serve, WaitFor;

function HasEmscripten() {
  try {
    execFileSync("sh", ["-c", "command -v em-config"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
}

function Skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkip);
}

// The headless program's frame log for the same settings, as lines.
function HeadlessLog(name, args) {
  const path = join(workDir, name);
  execFileSync(unchained, ["--headless", "--trace", path, ...args, "PLAY"], { stdio: ["ignore", "ignore", "inherit"] });
  return readFileSync(path, "utf8").split("\n").filter((line) => line !== "");
}

const Parse = (lines) => lines.map((line) => JSON.parse(line));

function LastSceneFrame(entries, scene) {
  let last = -1;
  for (const e of entries) if (e.scene === scene) last = Math.max(last, e.scene_frame);
  return last;
}

const Overlay = () => document.getElementById("overlay").textContent;

// The page loaded in a context of its own, with its errors collected; touch: as on a phone;
// before: a script to run before the page's own.
async function LoadPage(browser, address, query, touch = false, before = null) {
  const context = await browser.newContext({ viewport: { width: 960, height: 720 }, hasTouch: touch });
  const page = await context.newPage();
  if (before !== null) await page.addInitScript(before);
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  // The browser may be closing already: the context goes with it.
  page.on("close", () => context.close().catch(() => {}));
  await page.goto(address + query);
  return { page, errors };
}

async function OpenPage(browser, address, query, touch = false, before = null) {
  const { page, errors } = await LoadPage(browser, address, query, touch, before);
  const offer = touch ? "tap to start" : "click to start";
  await WaitFor(page, `the ${offer} overlay`, 20000, (text) => document.getElementById("overlay").textContent === text, offer);
  await (touch ? page.tap("#overlay") : page.click("#overlay"));
  await WaitFor(page, "the first frame", 20000, () => window.unchained.firstFrameMs !== null);
  return { page, errors };
}

// Esc a second into every scene that the plain show plays for longer than three seconds,
// but its last: keys in every scene, and a shorter show to run twice.
function EscInEveryScene(plain) {
  const scenes = [];
  for (const e of plain) {
    if (e.end || e.scene === "shell") continue;
    if (scenes.length === 0 || scenes.at(-1).name !== e.scene) scenes.push({ name: e.scene, first: e.t_us, last: e.t_us });
    scenes.at(-1).last = e.t_us;
  }
  return scenes.slice(0, -1).filter((s) => s.last - s.first > 3e6).map((s) => `esc@${s.name}+1s`).join(",");
}

// The web log of the same keys equals the headless program's: the whole show, or its first
// frames when it is longer; and so does the page's in real time, blending at each refresh.
async function CheckLog(browser, address, plain) {
  const keys = EscInEveryScene(Parse(plain));
  const runs = [["?headless", "", plain, 3000], ["?headless", keys, HeadlessLog("keys.jsonl", ["--keys", keys]), 3000],
                ["?present=blend&look=crt", "", plain, 300]];
  for (const [how, script, expected, kFrames] of runs) {
    const query = `${how}&trace=${kFrames}` + (script === "" ? "" : `&keys=${encodeURIComponent(script)}`);
    const { page, errors } = await OpenPage(browser, address, query);
    await WaitFor(page, "the frame log", 120000, (n) => window.unchained.exitCode !== null || window.unchained.frames() >= n, kFrames);
    const actual = (await page.evaluate(() => window.unchained.frameLog())).split("\n").filter((l) => l !== "");
    const compared = Math.min(expected.length, kFrames);
    assert.ok(actual.length >= compared, `web log has ${actual.length} lines, expected ${compared}`);
    for (let i = 0; i < compared; ++i) assert.equal(actual[i], expected[i], `frame log line ${i} differs (keys "${script}")`);
    assert.deepEqual(errors, []);
    console.log(`${how} keys "${script}": ${compared} frame log lines equal${compared === expected.length ? " (the whole show)" : ""}`);
    await page.close();
  }
}

function Near(a, b, tolerance) {
  return Math.abs(a[0] - b[0]) <= tolerance && Math.abs(a[1] - b[1]) <= tolerance && Math.abs(a[2] - b[2]) <= tolerance;
}

// The screenshot shows the raster at 4:3 with its border, in the scene's colours.
function CheckScreenshot(shot, picture) {
  const at = (x, y) => {
    const i = (Math.floor(y) * shot.width + Math.floor(x)) * 3;
    return [shot.pixels[i], shot.pixels[i + 1], shot.pixels[i + 2]];
  };
  const rasterColour = (x, y) => {
    const i = (y * picture.width + x) * 4;
    return picture.rgba.slice(i, i + 3);
  };
  const c = picture.canvas;
  const sx = c.width / picture.width;
  const sy = c.height / picture.height;
  const activeAspect = (picture.activeWidth * sx) / (picture.activeHeight * sy);
  assert.ok(Math.abs(activeAspect - 4 / 3) < 0.01, `active picture at ${activeAspect.toFixed(3)}:1, not 4:3`);
  assert.ok(c.width >= 900 || c.height >= 700, `picture ${c.width}x${c.height} does not fill the page`);
  // Where the centre of raster pixel x, y is on the screenshot.
  const centre = (x, y) => at(c.x + (x + 0.5) * sx, c.y + (y + 0.5) * sy);
  assert.ok(picture.activeX > 0 && picture.activeY > 0, "the raster has no border");
  const border = rasterColour(0, 0);
  for (const [x, y] of [[1, 1], [picture.width - 2, 1], [1, picture.height - 2], [picture.width - 2, picture.height - 2],
                        [Math.floor(picture.activeX / 2), picture.height >> 1]]) {
    assert.ok(Near(centre(x, y), border, 8), `border at raster ${x},${y} is ${centre(x, y)}, not ${border}`);
  }
  // Pixel centres inside runs of one colour: smoothing at the picture's edges leaves them.
  const colours = new Set();
  let samples = 0, wrong = 0;
  for (let y = picture.activeY + 1; y < picture.activeY + picture.activeHeight - 1; y += 3) {
    for (let x = picture.activeX + 1; x < picture.activeX + picture.activeWidth - 1; x += 3) {
      const colour = rasterColour(x, y);
      const uniform = [[-1, 0], [1, 0], [0, -1], [0, 1]].every(([dx, dy]) => Near(rasterColour(x + dx, y + dy), colour, 0));
      if (!uniform) continue;
      colours.add(colour.join());
      samples += 1;
      if (!Near(centre(x, y), colour, 8)) wrong += 1;
    }
  }
  assert.ok(colours.size >= 3, `the scene shows ${colours.size} colours`);
  assert.ok(wrong <= samples / 100, `${wrong} of ${samples} samples are not the picture's colours`);
}

// How much the screenshot's rows vary along runs of raster lines of one bright colour, at
// their pixels' centres, from one line's centre to the centre of the line two below: the
// median over such runs of (brightest - darkest) / brightest. Scanlines make it large.
function LineRipple(shot, picture) {
  const c = picture.canvas;
  const sx = c.width / picture.width;
  const sy = c.height / picture.height;
  const rasterColour = (x, y) => picture.rgba.slice((y * picture.width + x) * 4, (y * picture.width + x) * 4 + 3).join();
  const ripples = [];
  for (let y = picture.activeY + 1; y < picture.activeY + picture.activeHeight - 2; y += 3) {
    for (let x = picture.activeX + 1; x < picture.activeX + picture.activeWidth - 1; x += 3) {
      const colour = rasterColour(x, y);
      if (Math.max(...colour.split(",").map(Number)) < 96) continue;
      if (![[-1, 0], [1, 0], [0, 1], [0, 2]].every(([dx, dy]) => rasterColour(x + dx, y + dy) === colour)) continue;
      const column = Math.floor(c.x + (x + 0.5) * sx);
      const light = [];
      for (let row = Math.ceil(c.y + (y + 0.5) * sy); row <= Math.floor(c.y + (y + 2.5) * sy); ++row) {
        const i = (row * shot.width + column) * 3;
        light.push(shot.pixels[i] + shot.pixels[i + 1] + shot.pixels[i + 2]);
      }
      ripples.push((Math.max(...light) - Math.min(...light)) / Math.max(...light));
    }
  }
  assert.ok(ripples.length >= 20, `only ${ripples.length} runs of bright lines to look at`);
  return ripples.sort((a, b) => a - b)[ripples.length >> 1];
}

// Lets the page take its WebGL path on a software rasteriser, by naming a GPU as the renderer.
function NameTheGpu() {
  const parameter = WebGLRenderingContext.prototype.getParameter;
  WebGLRenderingContext.prototype.getParameter = function (name) {
    return name === 0x9246 ? "a GPU" : parameter.call(this, name);  // UNMASKED_RENDERER_WEBGL
  };
}

// The CRT look, its frames blended, on a 2D canvas and with WebGL: no errors, and scanlines
// where the sharp look's rows are even.
async function CheckCrt(browser, address, sharpRipple) {
  for (const [look, before] of [["crt (2D)", null], ["crt (WebGL)", NameTheGpu]]) {
    const { page, errors } = await OpenPage(browser, address, "?present=blend&look=crt&from=cube", false, before);
    await WaitFor(page, "the cube scene", 60000, WatchingCube);
    const { png, picture } = await ScreenshotHeld(page);
    writeFileSync(join(workDir, `cube ${look}.png`), png);
    const ripple = LineRipple(DecodePng(png), picture);
    assert.equal((await page.evaluate(() => window.unchained.presented())).look, look);
    assert.ok(ripple > 0.1, `${look}: the lines vary by ${ripple.toFixed(3)} along a run of one colour`);
    assert.deepEqual(errors, []);
    console.log(`${look}: lines vary by ${ripple.toFixed(3)} along runs of one colour (sharp: ${sharpRipple.toFixed(3)})`);
    await page.close();
  }
}

// Holds the page's animation frames, and so the show and its presenter, while the screenshot
// is taken; the page then resumes in real time.
async function ScreenshotHeld(page) {
  await page.evaluate(() => {
    window.heldFrames = [];
    window.pageAnimationFrame = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => window.heldFrames.push(callback);
  });
  await Sleep(200);
  const png = await page.screenshot();
  const picture = await page.evaluate(() => window.unchained.picture());
  await page.evaluate(() => {
    window.requestAnimationFrame = window.pageAnimationFrame;
    for (const callback of window.heldFrames) requestAnimationFrame(callback);
  });
  return { png, picture };
}

const Sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Whether the palette dims from one moment to the next, 300 ms apart, after the last press
// has had time to reach the scene.
async function FadingOut(page) {
  const brightness = () => page.evaluate(() => {
    const log = window.unchained.frameLog().trimEnd();
    const dac = JSON.parse(log.slice(log.lastIndexOf("\n") + 1)).dac;
    let sum = 0;
    for (let i = 0; i < dac.length; i += 2) sum += parseInt(dac.slice(i, i + 2), 16);
    return sum;
  });
  await Sleep(500);
  const before = await brightness();
  await Sleep(300);
  return (await brightness()) < before;
}

const WatchingCube = () => window.unchained.scene() === "cube" && window.unchained.sceneFrame() >= 70;

// Esc by press() until the cube scene ends, well before its natural last iteration.
async function CheckEscEndsCube(page, natural, press, how) {
  // The scene takes a random command instead of the key one frame in five: a person would
  // press again, and so does the test, until the palette starts fading out.
  for (let n = 0; n < 6 && !(await FadingOut(page)); ++n) await press();
  await WaitFor(page, "the cube scene to end", 20000, () => window.unchained.scene() !== "cube");
  const log = Parse((await page.evaluate(() => window.unchained.frameLog())).split("\n").filter((l) => l !== ""));
  const ended = LastSceneFrame(log, "cube");
  assert.ok(ended >= 70 && ended < natural - 30, `the cube scene ran to iteration ${ended} of ${natural}`);
  console.log(`${how} ended the cube scene at iteration ${ended} of ${natural}`);
}

// Keys a key script cannot name (Left Shift, the grey Up) never reach the PC, as in the
// window: what the session keeps of its keys replays it exactly.
async function CheckUnnamedKeysStayOff(page) {
  const keyboard = () => page.evaluate(() => window.unchained.keyboard());
  const tenFrames = async () => {
    const frames = await page.evaluate(() => window.unchained.frames());
    await WaitFor(page, "ten frames more", 10000, (f) => window.unchained.frames() >= f + 10, frames);
  };
  const before = await keyboard();
  const keys = await page.evaluate(() => window.unchained.timeline().keys);
  await page.keyboard.down("ShiftLeft");
  await page.keyboard.down("ArrowUp");
  await tenFrames();
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
  await page.keyboard.up("ArrowUp");
  await page.keyboard.up("ShiftLeft");
  await tenFrames();
  assert.deepEqual(await keyboard(), before, "a key a script cannot name reached the PC");
  assert.equal(await page.evaluate(() => window.unchained.timeline().keys), keys, "the session kept a key it cannot replay");
  console.log("Shift and Up stayed off the PC and out of the session's keys");
}

// The show in real time from the cube scene: a frame on screen as it should look, keys a
// script cannot name kept off the PC, and Esc ending the scene early.
async function CheckPlays(browser, address, natural) {
  const { page, errors } = await OpenPage(browser, address, "?trace&from=cube");
  console.log(`click to first frame: ${(await page.evaluate(() => window.unchained.firstFrameMs)).toFixed(0)} ms`);
  await WaitFor(page, "the cube scene", 60000, WatchingCube);
  const { png, picture } = await ScreenshotHeld(page);
  writeFileSync(join(workDir, "cube.png"), png);
  CheckScreenshot(DecodePng(png), picture);
  const ripple = LineRipple(DecodePng(png), picture);
  assert.ok(ripple < 0.05, `the sharp look's lines vary by ${ripple.toFixed(3)} along a run of one colour`);
  await CheckUnnamedKeysStayOff(page);
  assert.ok(!(await page.isVisible("#esc")), "the touch Esc button shows without a touch screen");
  await CheckEscEndsCube(page, natural, () => page.keyboard.press("Escape"), "Esc");
  assert.deepEqual(errors, []);
  await page.close();
  return ripple;
}

// On a touch screen a tap starts the show and the Esc button ends the running scene.
async function CheckTouch(browser, address, natural) {
  const { page, errors } = await OpenPage(browser, address, "?trace&from=cube", true);
  await WaitFor(page, "the cube scene", 60000, WatchingCube);
  const esc = page.getByRole("button", { name: "Esc: end the scene" });
  assert.ok(await esc.isVisible(), "no Esc button on the touch screen");
  await CheckEscEndsCube(page, natural, () => esc.tap({ timeout: 5000 }), "the Esc button");
  await WaitFor(page, "the bar to hide", 10000, () => !window.unchained.timeline().barShown);
  await page.tap("#screen");
  assert.ok((await Timeline(page)).barShown, "a tap does not show the timeline");
  assert.deepEqual(errors, []);
  await page.close();
}

// The command line's one line for a bad option, as the headless program gives it.
function CommandLineSays(args) {
  try {
    execFileSync(unchained, ["--headless", ...args, "PLAY"], { encoding: "utf8", stdio: ["ignore", "ignore", "pipe"] });
  } catch (e) {
    assert.equal(e.status, 2);
    assert.match(e.stderr, /^unchained: [^\n]+\n$/, `the command line gives one line for ${args.join(" ")}`);
    return e.stderr.trimEnd();
  }
  assert.fail(`the command line takes ${args.join(" ")}`);
}

// A bad setting shows one line (the command line's, for the program's options), and the show
// never starts.
async function CheckBadSettings(browser, address) {
  const cases = [["?from=nosuch", CommandLineSays(["--from", "nosuch"])],
                 ["?at=cube%2Bx", CommandLineSays(["--at", "cube+x"])],
                 ["?at=endscroll%2B999s", "unchained: --at endscroll+999s: the show never reaches that moment"],
                 ["?present=fast", 'unchained: bad present "fast": expected exact, nearest or blend'],
                 ["?look=blur", CommandLineSays(["--look", "blur"])]];
  for (const [query, said] of cases) {
    const { page, errors } = await LoadPage(browser, address, query);
    await WaitFor(page, "the message", 20000, () => document.getElementById("overlay").className === "error");
    assert.equal(await page.evaluate(Overlay), said);
    await page.click("#overlay");
    await Sleep(500);
    const state = await page.evaluate(() => ({ started: window.unchained.started, drawn: window.unchained.drawn, frames: window.unchained.frames() }));
    assert.deepEqual(state, { started: false, drawn: 0, frames: 0 });
    assert.equal(await page.evaluate(Overlay), said);
    assert.deepEqual(errors, []);
    console.log(`${query}: "${said}", no show`);
    await page.close();
  }
}

// ?inspect: the inspector's view beside the picture, as large as the headless program's, the
// DAC swatch under the pointer framed, and the frame log as it is without it.
async function CheckInspector(browser, address, plain) {
  const shot = join(workDir, "inspector.png");
  execFileSync(unchained, ["--headless", "--inspect-shot", `f10:${shot}`, "PLAY"], { stdio: ["ignore", "ignore", "inherit"] });
  const headless = DecodePng(readFileSync(shot));
  const kFrames = 400;
  const { page, errors } = await OpenPage(browser, address, `?inspect&trace=${kFrames}`);
  await WaitFor(page, "the inspector's view", 20000, () => window.unchained.inspector() !== null);
  const view = await page.evaluate(() => window.unchained.inspector());
  assert.equal(`${view.width}x${view.height}`, `${headless.width}x${headless.height}`);
  const picture = await page.evaluate(() => window.unchained.picture());
  assert.ok(picture.canvas.x + picture.canvas.width <= view.canvas.x + 1, "the picture and the inspector's view overlap");
  const swatch = await page.evaluate(() => window.unchained.swatch(37));
  const scale = view.canvas.width / view.width;
  await page.mouse.move(view.canvas.x + (swatch.x + 5) * scale, view.canvas.y + (swatch.y + 5) * scale);
  await WaitFor(page, "the swatch under the pointer framed in yellow", 5000,
                (at) => window.unchained.inspectorPixel(at.x, at.y).join() === "255,255,0", { x: swatch.x - 1, y: swatch.y - 1 });
  // The pointer's move shows the bar, beside the inspector's view rather than under it.
  const [bar, beside] = await WaitFor(page, "the bar", 5000, () => {
    const bar = document.getElementById("timeline");
    return bar.hidden ? null : [bar, document.getElementById("inspector")].map((e) => e.getBoundingClientRect().toJSON());
  });
  assert.ok(bar.width > 0 && bar.right <= beside.left, `the bar (${bar.left} to ${bar.right}) reaches the inspector at ${beside.left}`);
  await WaitFor(page, "the frame log", 120000, (n) => window.unchained.frames() >= n, kFrames);
  const actual = (await page.evaluate(() => window.unchained.frameLog())).split("\n").filter((l) => l !== "");
  assert.ok(actual.length >= kFrames, `web log has ${actual.length} lines, expected ${kFrames}`);
  for (let i = 0; i < kFrames; ++i) assert.equal(actual[i], plain[i], `frame log line ${i} differs with the inspector`);
  assert.deepEqual(errors, []);
  console.log(`inspector: ${view.width}x${view.height} beside the picture, ${kFrames} frame log lines equal`);
  await page.close();
}

// The native program's frame log of the whole show with that key script, by frame number,
// each run once.
const Logs = new Map();
function ReferenceLines(keys) {
  if (!Logs.has(keys)) {
    const lines = HeadlessLog(`keys ${Logs.size}.jsonl`, keys === "" ? [] : ["--keys", keys]);
    Logs.set(keys, lines.filter((l) => !l.startsWith('{"end"')));
  }
  return Logs.get(keys);
}

// Waits until the timeline holds at the frame (any, for null) with no seek running.
function Held(page, frame, what) {
  return WaitFor(page, what, 30000, (f) => {
    const t = window.unchained.timeline();
    return !t.seeking && t.held !== null && (f === null || t.held.frame === f) ? t : null;
  }, frame);
}

// The frame held, the frame the canvas presents last, and its frame log line are the native
// program's at that frame, with the keys the page has typed.
async function CheckHeldFrame(page, t, what) {
  const expected = ReferenceLines(t.keys)[t.held.frame];
  assert.ok(expected !== undefined, `${what}: the native show has no frame ${t.held.frame}`);
  assert.equal(JSON.stringify(t.held), JSON.stringify(JSON.parse(expected)), `${what}: frame ${t.held.frame} differs`);
  await WaitFor(page, `${what}: the canvas to show f${t.held.frame}`, 5000, (f) => window.unchained.timeline().presented === f, t.held.frame);
}

const Timeline = (page) => page.evaluate(() => window.unchained.timeline());
// The timeline once surveyed with the keys typed so far.
const Surveyed = (page) => WaitFor(page, "the survey", 30000, () => {
  const t = window.unchained.timeline();
  return t.surveyed ? t : null;
});

// The frame the native program's --at moment starts at.
function AtFrame(moment) {
  return JSON.parse(HeadlessLog("at.jsonl", ["--at", moment, "--until", moment])[0]).frame;
}

// The timeline: ?at= and ?paused; a pause that holds; steps; seeks by keys, by the bar and
// by the page's seek, backward and forward, to frame 0, a scene's first iteration, the end,
// across a recorded Esc and during a seek, each landing on the native program's frame; the
// copied link replays the frame; the closing page seeks back.
async function CheckTimeline(browser, address) {
  const start = "cube+1s";
  const { page, errors } = await OpenPage(browser, address, `?at=${encodeURIComponent(start)}&paused`);
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  let t = await Held(page, AtFrame(start), "the ?at frame");
  await CheckHeldFrame(page, t, "?at&paused");
  const before = await page.evaluate(() => ({ frames: window.unchained.frames(), drawn: window.unchained.drawn }));
  await Sleep(2200);
  const after = await page.evaluate(() => ({ frames: window.unchained.frames(), drawn: window.unchained.drawn }));
  assert.deepEqual(after, before, "the show went on while paused");
  await Surveyed(page);

  // Real time: an Esc typed in the cube scene is kept at its frame.
  await page.keyboard.press("Space");
  await Sleep(1500);
  await page.keyboard.press("Escape");
  await WaitFor(page, "the Esc kept", 5000, () => window.unchained.timeline().keys !== "");
  await Sleep(500);
  await page.keyboard.press("KeyP");
  t = await Held(page, null, "the pause");
  await CheckHeldFrame(page, t, "paused after Esc");
  const esc = t.keys;
  const escFrame = Number(/@f(\d+)$/.exec(esc)[1]);

  // The hotkeys never reach the PC's keyboard; F1 and ? show the help's rows and hide them.
  for (const [key, shown] of [["F1", true], ["F1", false], ["Shift+Slash", true], ["Shift+Slash", false]]) {
    await page.keyboard.press(key);
    assert.equal((await Timeline(page)).helpShown, shown, `${key}: the help ${shown ? "hidden" : "shown"}`);
  }
  const rows = await page.evaluate(() => [...document.querySelectorAll("#help tr")].map((r) => [...r.cells].map((c) => c.textContent).join(": ")));
  assert.ok(rows.includes("Space or P: pause, resume") && rows.includes("F or a double-click: fullscreen, on or off"), rows.join("; "));
  assert.ok(!rows.some((r) => r.startsWith("F12")), "the help names F12, which the page lacks");
  // (Those that seek start runs of their own, whose keyboards count from their start; the
  // Shift around ? is a key of the show's, typed at the frame after.)
  const stepped = (await Timeline(page)).held.frame + 1;
  await page.keyboard.press("Period");
  await Held(page, stepped, "a step");
  const delivered = await page.evaluate(() => window.unchained.keyboard().bytes);
  for (const key of ["Space", "KeyP", "Period", "ArrowRight", "F1", "F1"]) await page.keyboard.press(key);
  await Held(page, null, "the hotkeys' moments");
  await Sleep(300);
  assert.equal(await page.evaluate(() => window.unchained.keyboard().bytes), delivered, "a hotkey reached the PC");

  const water = AtFrame("water#1");
  const seek = (frame) => page.evaluate((f) => window.unchained.seek(f), frame);
  const press = (key) => () => page.keyboard.press(key);
  const cases = [
    ["a step on", press("Period"), (h) => h + 1, esc],
    ["a step back", press("Comma"), (h) => h - 1, esc],
    ["Right, paused: a step", press("ArrowRight"), (h) => h + 1, esc],
    ["forward across the Esc's checkpoint", () => seek(16500), () => 16500, esc],
    ["back, after the Esc", () => seek(escFrame + 40), () => escFrame + 40, esc],
    ["back across the Esc, which it drops", () => seek(escFrame - 3), () => escFrame - 3, ""],
    ["a seek back during the run on screen's own seek on", async () => {
      const { here } = await Timeline(page);
      await seek(here + 300);
      await seek(here - 100);
    }, (h) => h - 100, ""],
    ["Home: frame 0", press("Home"), () => 0, ""],
    ["a scene's first iteration", () => seek(water), () => water, ""],
    ["a seek during a seek", async () => { await seek(15000); await seek(5000); }, () => 5000, ""],
    ["Shift+Right: 30 s on", press("Shift+ArrowRight"), null, ""],
    ["the end", () => seek(1e9), () => ReferenceLines("").length - 1, ""],
  ];
  for (const [what, act, target, keys] of cases) {
    const { here } = await Surveyed(page);
    await act();
    const frame = target === null ? null : target(here);
    t = await Held(page, frame, what);
    assert.equal(t.keys, keys, `${what}: the keys kept`);
    if (target === null) assert.ok(t.held.frame > here + 30 * 60, `${what}: from ${here} to ${t.held.frame}`);
    await CheckHeldFrame(page, t, what);
    console.log(`${what}: f${t.held.frame} as the native show's`);
  }

  // Esc typed while paused waits, as in the window, through a seek for the run it lands on,
  // and is typed at the frame a step goes on to.
  await seek(water);
  await Held(page, water, "back to the water");
  await page.keyboard.press("Escape");
  await seek(water + 100);
  t = await Held(page, water + 100, "a seek with an Esc waiting");
  assert.equal(t.keys, "", "the Esc typed while paused before the show went on");
  await page.keyboard.press("Period");
  t = await Held(page, water + 101, "the step that types the Esc");
  const typedAt = Number((/^esc@f(\d+)$/.exec(t.keys) ?? [0, -1])[1]);
  assert.ok(typedAt >= water + 100, `the Esc kept as "${t.keys}"`);
  await CheckHeldFrame(page, t, "the Esc typed at the step");
  console.log(`an Esc typed while paused and sought with: kept as ${t.keys}`);

  // A click on the bar's middle seeks there.
  const { frames } = await Surveyed(page);
  await page.mouse.move(100, 100);
  const track = await page.locator("#track").boundingBox();
  await page.mouse.click(track.x + track.width / 2, track.y + track.height / 2);
  t = await Held(page, null, "the click's frame");
  const middle = Math.floor(((track.width / 2) * (frames - 1)) / (track.width - 1));
  assert.ok(Math.abs(t.held.frame - middle) <= frames / track.width + 1, `the click landed on ${t.held.frame}, not near ${middle}`);
  await CheckHeldFrame(page, t, "a click on the bar");
  // A drag lands where it ends.
  const y = track.y + track.height / 2;
  await page.mouse.move(track.x + track.width * 0.2, y);
  await page.mouse.down();
  await page.mouse.move(track.x + track.width * 0.6, y, { steps: 12 });
  await page.mouse.up();
  const dropped = Math.floor(((track.width * 0.6) * (frames - 1)) / (track.width - 1));
  t = await WaitFor(page, "the drag's frame", 30000, (f) => {
    const t = window.unchained.timeline();
    return !t.seeking && t.held !== null && Math.abs(t.held.frame - f) <= 2 * t.frames / 960 + 1 ? t : null;
  }, dropped);
  await CheckHeldFrame(page, t, "a drag on the bar");
  console.log(`a click on the bar: f${middle}, a drag: f${t.held.frame}, as the native show's`);

  // The copied link replays the frame held, with the keys and paused.
  await page.keyboard.press("Space");
  await Sleep(800);
  await page.keyboard.press("Escape");
  await WaitFor(page, "the Esc kept", 5000, () => window.unchained.timeline().keys !== "");
  await page.keyboard.press("Space");
  const shown = await Held(page, null, "the pause before the link");
  await page.mouse.move(200, 200);
  await page.click("#copy-link");
  const link = await WaitFor(page, "the link", 5000, () => window.unchained.timeline().link);
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), link);
  assert.match(link, /[?&]paused(&|$)/);
  // Where the clipboard is refused, the link shows in a field.
  await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error("refused")); });
  await page.click("#copy-link");
  assert.equal(await page.locator("#link").inputValue({ timeout: 5000 }), link);
  assert.ok(await page.isVisible("#link"), "the refused link is not shown");
  const replay = await OpenPage(browser, link, "");
  t = await Held(replay.page, shown.held.frame, "the link's frame");
  assert.equal(JSON.stringify(t.held), JSON.stringify(shown.held), "the link shows another frame");
  assert.equal(t.keys, shown.keys);
  assert.deepEqual(replay.errors, []);
  await replay.page.close();
  console.log(`the copied link replays f${shown.held.frame} with keys "${shown.keys}"`);

  // The closing page: the show ends, and Home seeks back from there.
  const { frames: last } = await Surveyed(page);
  await seek(last - 3);
  await Held(page, last - 3, "near the end");
  await page.keyboard.press("Space");
  await WaitFor(page, "the show's end", 20000, () => window.unchained.exitCode !== null);
  await page.keyboard.press("Space");
  await page.keyboard.press("Home");
  t = await Held(page, 0, "Home from the closing page");
  await CheckHeldFrame(page, t, "Home from the closing page");
  assert.deepEqual(errors, []);
  await page.close();
}

// Paused, the inspector's view is of the frame held, and a step shows the next one's: each as
// the native program's --inspect-shot of that frame.
async function CheckInspectorFollows(browser, address) {
  const { page, errors } = await OpenPage(browser, address, `?inspect&paused&at=${encodeURIComponent("cube+2s")}`);
  let t = await Held(page, AtFrame("cube+2s"), "the ?at frame");
  for (const step of [false, true]) {
    if (step) {
      await page.keyboard.press("Period");
      t = await Held(page, t.held.frame + 1, "the step");
    }
    const shot = join(workDir, `inspector f${t.held.frame}.png`);
    execFileSync(unchained, ["--headless", "--inspect-shot", `f${t.held.frame}:${shot}`, "PLAY"], { stdio: "ignore" });
    const headless = DecodePng(readFileSync(shot));
    const view = await page.evaluate(() => window.unchained.inspectorRgb());
    assert.ok(Buffer.from(view).equals(Buffer.from(headless.pixels)), `the inspector's view of f${t.held.frame} differs`);
  }
  assert.deepEqual(errors, []);
  console.log(`inspector: paused at f${t.held.frame - 1} and stepped to f${t.held.frame}, each view as the native shot's`);
  await page.close();
}

async function Main() {
  let browsing;
  try {
    browsing = await import("./browser.mjs");
  } catch (e) {
    throw new Error(`playwright-core is not installed (tools/install-deps installs it): ${e.message}`);
  }
  ({ FindChromium, LaunchChromium, Serve, WaitFor } = browsing);
  const executable = FindChromium();
  if (executable === null) Skip("chromium is not installed (tools/install-deps installs it)");
  if (!HasEmscripten()) Skip("emscripten is not installed (tools/install-deps installs it)");
  if (!existsSync(join(pageDir, "unchained.wasm"))) throw new Error(`no web build in ${pageDir}`);
  mkdirSync(workDir, { recursive: true });
  const { server, address } = await Serve(pageDir);
  const browser = await LaunchChromium(executable);
  try {
    await CheckBadSettings(browser, address);
    await CheckTimeline(browser, address);
    await CheckInspectorFollows(browser, address);
    const plain = HeadlessLog("plain.jsonl", []);
    const natural = LastSceneFrame(Parse(plain), "cube");
    assert.ok(natural > 60, "the headless show has no cube scene to watch");
    await CheckCrt(browser, address, await CheckPlays(browser, address, natural));
    await CheckTouch(browser, address, natural);
    await CheckInspector(browser, address, plain);
    await CheckLog(browser, address, plain);
  } finally {
    await browser.close();
    server.kill();
  }
}

Main().catch((e) => {
  console.error(e);
  process.exit(1);
});
