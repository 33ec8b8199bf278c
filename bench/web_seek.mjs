// The page's seeks and its cost while paused, in headless Chromium at 960x720: the time from
// a seek to its frame held on the canvas, for COUNT seeks (default 20) to random moments of
// the show from a fixed seed, forward and backward, one after another once the page's
// checkpoints are made (each seek takes one, which is made again behind it; and the first
// seek's, once the survey is done); then the CPU use of all of Chromium's processes over
// SECONDS (default 10) paused, beside that of an empty page's, as fractions of one core.
// Usage: tools/build-web && node bench/web_seek.mjs [COUNT] [SECONDS]
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const { FindChromium, LaunchChromium, Serve, WaitFor } = await import(join(here, "../tests/host/web/browser.mjs"));
const { ChromiumTicks, kTicksPerSecond } = await import(join(here, "chromium_cpu.mjs"));
const count = Number(process.argv[2] ?? 20);
const seconds = Number(process.argv[3] ?? 10);

// A small fixed-seed sequence, so that every run seeks to the same frames.
function Random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

// Milliseconds from the seek to its frame held, measured in the page.
const Seek = (page, frame) => page.evaluate((target) => new Promise((resolve) => {
  const start = performance.now();
  window.unchained.seek(target);
  const poll = () => {
    const t = window.unchained.timeline();
    if (!t.seeking && t.held?.frame === target) resolve(performance.now() - start);
    else setTimeout(poll, 1);
  };
  poll();
}), frame);

const Median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const Summary = (values) => values.length === 0 ? "none" :
  `median ${Median(values).toFixed(0)} ms, worst ${Math.max(...values).toFixed(0)} ms (${values.length})`;

async function PausedCpu(page, server) {
  const start = ChromiumTicks(server.pid);
  const startMs = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const end = ChromiumTicks(server.pid);
  return ((end.all - start.all) / kTicksPerSecond / ((Date.now() - startMs) / 1000)).toFixed(3);
}

const { server, address } = await Serve(join(here, "../build-web/page"));
const browser = await LaunchChromium(FindChromium());
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
  await page.goto(address + "?paused");
  await WaitFor(page, "the page", 20000, () => document.getElementById("overlay").textContent === "click to start");
  await page.click("#overlay");
  const { frames } = await WaitFor(page, "the survey", 30000, () => {
    const t = window.unchained.timeline();
    return t.frames !== null ? t : null;
  });
  const random = Random(20250103);
  const firstFrame = Math.floor(random() * frames);
  const firstMs = await Seek(page, firstFrame);
  const checkpoints = Math.ceil(frames / 4000);
  await WaitFor(page, "the checkpoints", 60000, (n) => window.unchained.timeline().checkpoints.length >= n, checkpoints);
  const forward = [], backward = [];
  let at = firstFrame;
  for (let i = 0; i < count; ++i) {
    const frame = Math.floor(random() * frames);
    (frame >= at ? forward : backward).push(await Seek(page, frame));
    at = frame;
  }
  console.log(`the first seek (to f${firstFrame}, once the survey is done): ${firstMs.toFixed(0)} ms`);
  console.log(`${count} seeks to random frames of ${frames}: all ${Summary([...forward, ...backward])}; ` +
              `forward ${Summary(forward)}; backward ${Summary(backward)}`);
  await WaitFor(page, "the checkpoints", 60000, (n) => window.unchained.timeline().checkpoints.length >= n, checkpoints);
  await new Promise((r) => setTimeout(r, 1000));
  const paused = await PausedCpu(page, server);
  await page.goto("about:blank");
  await new Promise((r) => setTimeout(r, 1000));
  const idle = await PausedCpu(page, server);
  console.log(`cpu over ${seconds} s, all Chromium processes: paused ${paused} of one core, an empty page ${idle}`);
} finally {
  await browser.close();
  server.kill();
}
