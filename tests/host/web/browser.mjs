// Serves a page folder with Python's http.server on 127.0.0.1 and opens it in headless
// Chromium (the one on PATH, or CHROMIUM) through Playwright.
import { execFileSync, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { chromium } from "playwright-core";

export function FindChromium() {
  if (process.env.CHROMIUM) return existsSync(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  return null;
}

// Resolves with the server and its address once it listens; fails past the deadline.
export function Serve(folder, deadlineMs = 10000) {
  const server = spawn("python3", ["-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder, "0"],
                       { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { server.kill(); reject(new Error("http.server did not start")); }, deadlineMs);
    let said = "";
    server.stdout.on("data", (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) {
        clearTimeout(timer);
        resolve({ server, address: `http://127.0.0.1:${port[1]}/` });
      }
    });
    server.stderr.resume();
    server.on("exit", () => { clearTimeout(timer); reject(new Error("http.server exited")); });
  });
}

export async function LaunchChromium(executablePath) {
  // launch() gives the browser a fresh profile of its own; the sandbox needs a non-root user.
  return chromium.launch({
    executablePath,
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
           "--disable-gpu"],
  });
}

// Polls test(page) until it gives a truthy value; past the deadline it throws.
export async function WaitFor(page, what, deadlineMs, test, arg) {
  const end = Date.now() + deadlineMs;
  for (;;) {
    const value = await page.evaluate(test, arg);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${deadlineMs} ms waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
