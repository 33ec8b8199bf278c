// Plays the web build in headless Chromium at 960x720 for SECONDS (default 20) and reports
// the time from the click to the first frame and the CPU use of all of Chromium's processes
// and of the page's renderer alone, as fractions of one core read from /proc.
// Usage: tools/build-web && node bench/web_play.mjs [SECONDS] [PAGE_SETTINGS]
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const { FindChromium, LaunchChromium, Serve, WaitFor } = await import(join(here, "../tests/host/web/browser.mjs"));
const seconds = Number(process.argv[2] ?? 20);
const settings = process.argv[3] ?? "";
const ticksPerSecond = 100;  // USER_HZ on Linux

// CPU ticks of every process under this one but the server (the browser and its helpers):
// all of them, the renderers and the GPU process.
function ChromiumTicks(serverPid) {
  const parents = new Map();
  const stats = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const cmdline = readFileSync(`/proc/${name}/cmdline`, "utf8");
      parents.set(Number(name), Number(fields[1]));
      stats.set(Number(name), { ticks: Number(fields[11]) + Number(fields[12]), type: (/--type=([a-z-]+)/.exec(cmdline) || [0, "browser"])[1] });
    } catch {}
  }
  const under = (pid) => {
    for (let p = parents.get(pid); p !== undefined && p > 1; p = parents.get(p)) if (p === process.pid) return true;
    return false;
  };
  const total = { all: 0, renderer: 0, "gpu-process": 0 };
  for (const [pid, s] of stats) {
    if (pid === serverPid || !under(pid)) continue;
    total.all += s.ticks;
    if (s.type in total) total[s.type] += s.ticks;
  }
  return total;
}

const { server, address } = await Serve(join(here, "../build-web/page"));
const browser = await LaunchChromium(FindChromium());
try {
  const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
  await page.goto(address + settings);
  await WaitFor(page, "the page", 20000, () => document.getElementById("overlay").textContent === "click to start");
  await page.click("#overlay");
  await WaitFor(page, "the first frame", 20000, () => window.unchained.firstFrameMs !== null);
  const firstFrameMs = await page.evaluate(() => window.unchained.firstFrameMs);
  const start = ChromiumTicks(server.pid);
  const startMs = Date.now();
  const drawnBefore = await page.evaluate(() => window.unchained.drawn);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const end = ChromiumTicks(server.pid);
  const wall = (Date.now() - startMs) / 1000;
  const drawn = (await page.evaluate(() => window.unchained.drawn)) - drawnBefore;
  const share = (ticks) => (ticks / ticksPerSecond / wall).toFixed(3);
  console.log(`click to first frame: ${firstFrameMs.toFixed(0)} ms`);
  console.log(`cpu over ${wall.toFixed(1)} s: all Chromium processes ${share(end.all - start.all)} of one core, ` +
              `renderer ${share(end.renderer - start.renderer)}, GPU process (compositing) ${share(end["gpu-process"] - start["gpu-process"])}; ${(drawn / wall).toFixed(1)} pictures drawn per second`);
} finally {
  await browser.close();
  server.kill();
}
