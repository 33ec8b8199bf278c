// The CPU time of headless Chromium's processes, read from /proc, for the page benchmarks.
import { readFileSync, readdirSync } from "node:fs";

export const kTicksPerSecond = 100;  // USER_HZ on Linux

// CPU ticks of every process under this one but the server (the browser and its helpers):
// all of them, the renderers and the GPU process.
export function ChromiumTicks(serverPid) {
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

