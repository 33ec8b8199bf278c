// Plays the web build in headless Chromium and checks it against the headless program.
//   node page_test.mjs plays|log PAGE_DIR UNCHAINED_BINARY WORK_DIR
// Exit 77 (skipped) where Chromium or the web build is missing.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { FindChromium, LaunchChromium, Serve, WaitFor } from "./browser.mjs";
import { DecodePng } from "./png.mjs";

const [check, pageDir, unchained, workDir] = process.argv.slice(2);
const kSkip = 77;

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

async function OpenPage(browser, address, query) {
  const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(address + query);
  await WaitFor(page, "the click-to-start overlay", 20000, () => document.getElementById("overlay").textContent === "click to start");
  await page.click("#overlay");
  await WaitFor(page, "the first frame", 20000, () => window.unchained.firstFrameMs !== null);
  return { page, errors };
}

// The web log of the same keys equals the headless program's: the whole show, or its first
// frames when it is longer.
async function CheckLog(browser, address) {
  const kFrames = 3000;
  for (const keys of [[], ["esc@cube+2s"]]) {
    const expected = HeadlessLog("log.jsonl", keys.length > 0 ? ["--keys", keys[0]] : []);
    const query = `?headless&trace=${kFrames}` + (keys.length > 0 ? `&keys=${encodeURIComponent(keys[0])}` : "");
    const { page, errors } = await OpenPage(browser, address, query);
    await WaitFor(page, "the frame log", 120000, (n) => window.unchained.exitCode !== null || window.unchained.frames() >= n, kFrames);
    const actual = (await page.evaluate(() => window.unchained.frameLog())).split("\n").filter((l) => l !== "");
    const compared = Math.min(expected.length, kFrames);
    assert.ok(actual.length >= compared, `web log has ${actual.length} lines, expected ${compared}`);
    for (let i = 0; i < compared; ++i) assert.equal(actual[i], expected[i], `frame log line ${i} differs (keys ${keys})`);
    assert.deepEqual(errors, []);
    console.log(`keys [${keys}]: ${compared} frame log lines equal${compared === expected.length ? " (the whole show)" : ""}`);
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
  // Pixel centres of raster pixels whose neighbours have the same colour: smoothing keeps them.
  const centre = (x, y) => at(c.x + (x + 0.5) * sx, c.y + (y + 0.5) * sy);
  assert.ok(picture.activeX > 0 && picture.activeY > 0, "the raster has no border");
  const border = rasterColour(0, 0);
  for (const [x, y] of [[1, 1], [picture.width - 2, 1], [1, picture.height - 2], [picture.width - 2, picture.height - 2],
                        [Math.floor(picture.activeX / 2), picture.height >> 1]]) {
    assert.ok(Near(centre(x, y), border, 8), `border at raster ${x},${y} is ${centre(x, y)}, not ${border}`);
  }
  const palette = [];
  for (let y = picture.activeY; y < picture.activeY + picture.activeHeight; ++y) {
    for (let x = picture.activeX; x < picture.activeX + picture.activeWidth; ++x) {
      const colour = rasterColour(x, y);
      if (!palette.some((p) => Near(p, colour, 0))) palette.push(colour);
    }
  }
  assert.ok(palette.length >= 3, `the scene shows ${palette.length} colours`);
  let inPalette = 0, samples = 0;
  const seen = new Set();
  for (let y = picture.activeY + 2; y < picture.activeY + picture.activeHeight - 2; y += 4) {
    for (let x = picture.activeX + 2; x < picture.activeX + picture.activeWidth - 2; x += 4) {
      const colour = centre(x, y);
      const match = palette.findIndex((p) => Near(p, colour, 12));
      samples += 1;
      if (match >= 0) {
        inPalette += 1;
        seen.add(match);
      }
    }
  }
  // The cube moves between the snapshot and the screenshot: its edges may be anywhere.
  assert.ok(inPalette >= 0.9 * samples, `${samples - inPalette} of ${samples} samples are not the scene's colours`);
  assert.ok(seen.size >= 3, `the screenshot shows ${seen.size} of the scene's colours`);
}

// The show in real time from the cube scene: a frame on screen as it should look, and Esc
// ending the scene early.
async function CheckPlays(browser, address) {
  const natural = LastSceneFrame(Parse(HeadlessLog("plays.jsonl", [])), "cube");
  assert.ok(natural > 60, "the headless show has no cube scene to watch");
  const { page, errors } = await OpenPage(browser, address, "?trace&from=cube");
  console.log(`click to first frame: ${(await page.evaluate(() => window.unchained.firstFrameMs)).toFixed(0)} ms`);
  await WaitFor(page, "the cube scene", 60000, () => window.unchained.scene() === "cube" && window.unchained.sceneFrame() >= 80);
  const png = await page.screenshot();
  writeFileSync(join(workDir, "cube.png"), png);
  const shot = DecodePng(png);
  const picture = await page.evaluate(() => window.unchained.picture());
  CheckScreenshot(shot, picture);
  await page.keyboard.press("Escape");
  await WaitFor(page, "the cube scene to end", 20000, () => window.unchained.scene() !== "cube");
  await WaitFor(page, "the show to end", 120000, () => window.unchained.exitCode !== null);
  const log = Parse((await page.evaluate(() => window.unchained.frameLog())).split("\n").filter((l) => l !== ""));
  const ended = LastSceneFrame(log, "cube");
  assert.ok(ended >= 80 && ended < natural - 30, `the cube scene ran to iteration ${ended} of ${natural}`);
  assert.ok(log.at(-1).end, "the frame log has no end line");
  assert.deepEqual(errors, []);
  console.log(`Esc ended the cube scene at iteration ${ended} of ${natural}`);
}

async function Main() {
  const executable = FindChromium();
  if (executable === null) Skip("chromium is not installed (tools/install-deps installs it)");
  if (!existsSync(join(pageDir, "unchained.wasm"))) Skip("no web build (emscripten is not installed; tools/install-deps installs it)");
  mkdirSync(workDir, { recursive: true });
  const { server, address } = await Serve(pageDir);
  const browser = await LaunchChromium(executable);
  try {
    if (check === "plays") await CheckPlays(browser, address);
    else if (check === "log") await CheckLog(browser, address);
    else throw new Error(`unknown check ${check}`);
  } finally {
    await browser.close();
    server.kill();
  }
}

Main().catch((e) => {
  console.error(e);
  process.exit(1);
});
