// Plays the web build in headless Chromium at 960x720 for SECONDS (default 20) and reports
// the time from the click to the first frame, what the timeline's start-up work costs, and
// then the CPU use of all of Chromium's processes and of the page's renderer alone, as
// fractions of one core read from /proc.
// Usage: tools/build-web && node bench/web_play.mjs [SECONDS] [PAGE_SETTINGS]
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const { FindChromium, LaunchChromium, Serve, WaitFor } = await import(join(here, "../tests/host/web/browser.mjs"));
const { ChromiumTicks, kTicksPerSecond } = await import(join(here, "chromium_cpu.mjs"));
const seconds = Number(process.argv[2] ?? 20);
const settings = process.argv[3] ?? "";

const { server, address } = await Serve(join(here, "../build-web/page"));
const browser = await LaunchChromium(FindChromium());
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
  await page.goto(address + settings);
  await WaitFor(page, "the page", 20000, () => document.getElementById("overlay").textContent === "click to start");
  await page.click("#overlay");
  await WaitFor(page, "the first frame", 20000, () => window.unchained.firstFrameMs !== null);
  const firstFrameMs = await page.evaluate(() => window.unchained.firstFrameMs);
  // The timeline's survey and checkpoints are built once, while the show plays its first
  // seconds: timed on their own, so that the figure after them is the show's steady cost.
  const settling = ChromiumTicks(server.pid);
  const settlingMs = Date.now();
  await WaitFor(page, "the timeline's survey and checkpoints", 120000, () => {
    const t = window.unchained.timeline();
    return t.surveyed && t.frames !== null && t.checkpoints.length === Math.ceil(t.frames / 4000);
  });
  const settled = ChromiumTicks(server.pid);
  const settledS = (Date.now() - settlingMs) / 1000;
  const start = ChromiumTicks(server.pid);
  const startMs = Date.now();
  const drawnBefore = await page.evaluate(() => window.unchained.drawn);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const end = ChromiumTicks(server.pid);
  const wall = (Date.now() - startMs) / 1000;
  const drawn = (await page.evaluate(() => window.unchained.drawn)) - drawnBefore;
  const share = (ticks) => (ticks / kTicksPerSecond / wall).toFixed(3);
  console.log(`click to first frame: ${firstFrameMs.toFixed(0)} ms`);
  console.log(`the timeline's survey and checkpoints: ${settledS.toFixed(1)} s, ` +
              `${((settled.all - settling.all) / kTicksPerSecond).toFixed(2)} s of CPU in all Chromium processes`);
  console.log(`cpu over ${wall.toFixed(1)} s: all Chromium processes ${share(end.all - start.all)} of one core, ` +
              `renderer ${share(end.renderer - start.renderer)}, GPU process (compositing) ${share(end["gpu-process"] - start["gpu-process"])}; ${(drawn / wall).toFixed(1)} pictures drawn per second`);
} finally {
  await browser.close();
  server.kill();
}
