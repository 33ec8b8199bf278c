// Judder in the page: plays the web build in headless Chromium, whose animation frames are a
// real clock of its own (about 60 Hz), for SECONDS (default 10) with each ?present way and
// reports how evenly motion moves from one refresh to the next. The motion advances one step a
// show frame; a refresh shows the mix of the steps its frames reached (their weights, as the
// page recorded them), and the spread of the steps between refreshes is the judder, as
// bench/judder.cpp figures it for a display of a fixed rate. Refreshes after a missed one are
// left out and counted.
// Usage: tools/build-web && node bench/web_judder.mjs [SECONDS] [PAGE_SETTINGS]
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const { FindChromium, LaunchChromium, Serve, WaitFor } = await import(join(here, "../tests/host/web/browser.mjs"));
const seconds = Number(process.argv[2] ?? 10);
const settings = process.argv[3] ?? "";

function Spread(refreshes, refreshMs) {
  const steps = [];
  let missed = 0;
  for (let i = 1; i < refreshes.length; ++i) {
    const reached = (r) => r.frames.reduce((sum, [frame, weight]) => sum + frame * weight, 0);
    if (refreshes[i].atMs - refreshes[i - 1].atMs > 1.5 * refreshMs) {
      missed += 1;
      continue;
    }
    steps.push(reached(refreshes[i]) - reached(refreshes[i - 1]));
  }
  const mean = steps.reduce((a, b) => a + b, 0) / steps.length;
  const deviation = Math.sqrt(steps.reduce((sum, s) => sum + (s - mean) ** 2, 0) / steps.length);
  return { least: Math.min(...steps), most: Math.max(...steps), deviation, mean, steps: steps.length, missed };
}

const { server, address } = await Serve(join(here, "../build-web/page"));
const browser = await LaunchChromium(FindChromium());
try {
  console.log("motion steps (in show frames) between refreshes: least, most, spread, deviation, mean");
  for (const how of ["exact", "nearest", "blend"]) {
    const page = await browser.newPage({ viewport: { width: 960, height: 720 } });
    await page.goto(address + `?present=${how}` + settings.replace(/^\?/, "&"));
    await WaitFor(page, "the page", 20000, () => document.getElementById("overlay").textContent === "click to start");
    await page.click("#overlay");
    await WaitFor(page, "the first frame", 60000, () => window.unchained.firstFrameMs !== null);
    await page.evaluate(() => window.unchained.presented());
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const { refreshMs, look, presented } = await page.evaluate(() => window.unchained.presented());
    const s = Spread(presented, refreshMs);
    console.log(`${how.padEnd(8)} ${s.least.toFixed(3)} ${s.most.toFixed(3)} ${(s.most - s.least).toFixed(3)} ` +
                `${s.deviation.toFixed(3)} ${s.mean.toFixed(3)}  (${s.steps} steps, ${s.missed} after a missed ` +
                `refresh; refresh ${refreshMs.toFixed(2)} ms measured, ${look})`);
    await page.close();
  }
} finally {
  await browser.close();
  server.kill();
}
