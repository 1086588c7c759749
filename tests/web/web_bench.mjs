// web_bench.mjs — the page's figures (make bench, docs/performance.md):
// page weight, navigation to the first frame, the frame of 10,000 quads
// and 50,000 particles in the browser beside the native benchmark, opening
// a large scene beside shprender, and the CPU the page showing the demo
// takes.  Each figure is printed with its goal.  In firefox
// (SHPVIEW_BROWSER=firefox) the figures read from chromium's processes are
// left out.
import {execFileSync, spawnSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import * as h from "./harness.mjs";

const benchBuild = process.env.SHPVIEW_BENCH_BUILD || path.join(h.sourceDir, "build-bench");
const results = [];
function report(what, figure, goal, ok) {
  results.push({what, figure, goal, ok});
  console.log(`${ok ? "ok  " : "OVER"} ${what}: ${figure} (goal ${goal})`);
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Page weight: what a first visit downloads before its first frame, each
// file gzip -9; the tools' module (fetched on the first use of a tool, and
// kept by the service worker once the first scene has opened) apart.
const TOOLS_FILES = new Set(["shptools.js", "shptools.wasm", "tools_worker.js"]);
let weight = 0, toolsWeight = 0;
for (const name of fs.readdirSync(h.siteDir)) {
  const size = zlib.gzipSync(fs.readFileSync(path.join(h.siteDir, name)), {level: 9}).length;
  if (TOOLS_FILES.has(name)) toolsWeight += size;
  else if (name !== "icon-256.png") weight += size;
}
report("page weight, gzip, demo included", `${(weight / 1024).toFixed(0)} KB`, "< 200 KB", weight < 200 * 1024);
report("the tools' module, gzip, fetched on first use", `${(toolsWeight / 1024).toFixed(0)} KB`, "< 1024 KB",
       toolsWeight < 1024 * 1024);

const processFigures = !h.firefox;

const server = await h.serve(h.siteDir);
const browser = await h.launch();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "shpview-web-bench-"));
try {
  // Navigation to the first frame on the canvas, a fresh page each time.
  const firsts = [];
  for (let i = 0; i < 7; i++) {
    const page = await browser.newPage();
    await page.goto(server.url, {waitUntil: "domcontentloaded"});
    await page.waitForFunction(async () => window.shpview && (await window.shpview.shown()).frame >= 0,
                               {polling: "raf", timeout: 10000});
    firsts.push(await page.evaluate(() => performance.now()));
    await page.close();
  }
  const first = median(firsts);
  report("navigation to the first frame, headless",
         `${first.toFixed(0)} ms (median of 7; the first, uncached: ${firsts[0].toFixed(0)} ms)`, "< 1000 ms",
         first < 1000 && firsts[0] < 1000);

  // CPU of the renderer process while the page shows the demo.
  const page = await h.openPage(browser, server.url);
  await sleep(1000);
  const processes = (type) => {
    const pids = [];
    for (const pid of fs.readdirSync("/proc").filter((p) => /^\d+$/.test(p))) {
      try {
        const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "latin1");
        if (cmd.includes(type) && cmd.includes("shpview-chromium-")) pids.push(pid);
      } catch {}
    }
    return pids;
  };
  const ticks = (pids) => pids.reduce((sum, pid) => {
    try {
      const f = fs.readFileSync(`/proc/${pid}/stat`, "latin1").split(") ")[1].split(" ");
      return sum + Number(f[11]) + Number(f[12]);
    } catch { return sum; }
  }, 0);
  const pids = processes("--type=renderer"), all = processes("");
  if (!processFigures) console.log("(the CPU and memory figures: chromium only)");
  const hz = 100;   // USER_HZ on Linux
  // The frames shown over the same time tell that the page really turned
  // the scene at its speed (a throttled page would take less); the load
  // average, how busy the machine was.
  const shownFrame = () => page.evaluate(async () => (await window.shpview.shown()).frame);
  const f0 = await shownFrame();
  const t0 = ticks(pids), a0 = ticks(all), w0 = Date.now();
  await sleep(10000);
  const seconds = (Date.now() - w0) / 1000;
  const cpu = (ticks(pids) - t0) / hz / seconds, total = (ticks(all) - a0) / hz / seconds;
  const rate = ((await shownFrame()) - f0) / seconds;
  const load = os.loadavg()[0];
  if (processFigures)
    report("the page showing the demo, renderer process", `${(cpu * 100).toFixed(1)}% of a core ` +
           `(all of chromium's processes: ${(total * 100).toFixed(1)}%; ${rate.toFixed(0)} frames a second; ` +
           `load average ${load.toFixed(1)} on ${os.cpus().length} cores)`, "< 10%", cpu < 0.1);

  // The large scene: shpgen's grid of 1,850,000 quads, as a folder for
  // shprender and zipped for the page.
  const large = {dir: path.join(scratch, "large"), zip: path.join(scratch, "large.zip")};
  execFileSync(path.join(benchBuild, "bench", "shpgen"), [large.dir, "1850000", "0"]);
  {
    const files = h.readScene(large.dir);
    large.mb = files.reduce((sum, f) => sum + f.data.length, 0) / 1e6;
    large.what = `a ${large.mb.toFixed(0)} MB scene (1,850,000 quads)`;
    fs.writeFileSync(large.zip, h.makeZip(files.map((f) => ({name: f.path, data: f.data}))));
  }

  // Opening it through the page's .zip input, from the input's change to
  // the counts on the page and to its first frame, beside shprender
  // loading the folder and writing one frame; medians of 3.
  const nativeOpen = [];
  for (let i = 0; i < 3; i++) {
    const out = path.join(scratch, "large-frame");
    const started = process.hrtime.bigint();
    const run = spawnSync(path.join(benchBuild, "tools", "shprender"), ["--frames", "1", "--raw", "--out", out, large.dir]);
    if (run.status !== 0) throw new Error("shprender on the large scene: " + run.stderr);
    nativeOpen.push(Number(process.hrtime.bigint() - started) / 1e9);
  }
  const webOpen = [], webFirst = [];
  for (let i = 0; i < 3; i++) {
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("A key"), {timeout: 60000});
    await page.evaluate(() => {
      document.getElementById("counts").textContent = "";
      window.opening = {};
      document.getElementById("pick-zip").addEventListener("change", () => { window.opening.start = performance.now(); },
                                                            {capture: true, once: true});
      new MutationObserver((_, observer) => {
        if (!document.getElementById("vertices")) return;
        window.opening.counts = performance.now();
        observer.disconnect();
      }).observe(document.getElementById("counts"), {childList: true, subtree: true});
    });
    await (await page.$("#pick-zip")).uploadFile(large.zip);
    await page.waitForFunction(() => window.opening.counts !== undefined || !document.getElementById("error").hidden,
                               {timeout: 300000});
    if (!(await page.$eval("#error", (e) => e.hidden))) throw new Error("the large scene did not open: " +
                                                                        (await page.$eval("#error", (e) => e.textContent)));
    await page.waitForFunction(async () => (await window.shpview.shown()).frame >= 0, {polling: "raf", timeout: 60000});
    const {start, counts, first} = await page.evaluate(() => ({...window.opening, first: performance.now()}));
    webOpen.push((counts - start) / 1000);
    webFirst.push((first - start) / 1000);
  }
  const nativeSeconds = median(nativeOpen), webSeconds = median(webOpen);
  report(`${large.what} through Open a .zip until its counts show`,
         `${webSeconds.toFixed(2)} s (its first frame ${median(webFirst).toFixed(2)} s; ` +
         `runs ${webOpen.map((t) => t.toFixed(2)).join(", ")}), native shprender --frames 1 on the folder ` +
         `${nativeSeconds.toFixed(2)} s: ${(webSeconds / nativeSeconds).toFixed(2)}x`,
         "< 1.5x", webSeconds < 1.5 * nativeSeconds);

  // Hostile and heavy archives opened through the page's .zip input: the
  // renderer's peak resident size above its level before each, and the
  // longest task of the page's own thread meanwhile (a longtask observer).
  const status = (pid, field) => {
    try {
      return Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(fs.readFileSync(`/proc/${pid}/status`, "latin1"))[1]) * 1024;
    } catch { return 0; }
  };
  const hostile = [
    {what: "a zip whose SCENE.SHP declares 1,000 bytes and inflates to 1 GiB", goal: 300,
     zip: () => h.makeZip([{name: "SCENE.SHP", data: Buffer.alloc(1 << 30, 0x20), size: 1000}])},
    // 500 MB unpacked, within the budget: held once, plus loading.
    {what: "a zip of five 100 MB entries that share one record", goal: 900,
     zip: () => h.makeZip([{name: "SCENE.SHP", data: Buffer.alloc(100e6, 0x20)},
                           ...[1, 2, 3, 4].map((k) => ({name: `COPY${k}.SHP`, sameAs: 0}))])},
    {what: large.what, goal: 700, opens: true, zip: () => fs.readFileSync(large.zip)},
  ];
  let c;
  for (c of hostile) {
    const file = path.join(scratch, "hostile.zip");
    fs.writeFileSync(file, c.zip());
    await page.goto(server.url);
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("A key"), {timeout: 60000});
    const renderers = processes("--type=renderer");
    const level = renderers.reduce((sum, pid) => sum + status(pid, "VmRSS"), 0);
    for (const pid of renderers) fs.writeFileSync(`/proc/${pid}/clear_refs`, "5");   // resets the peak
    // Firefox has no longtask entries.
    const observed = await page.evaluate(() => {
      window.longest = 0;
      document.getElementById("counts").textContent = "";
      if (!PerformanceObserver.supportedEntryTypes.includes("longtask")) return false;
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.longest = Math.max(window.longest, e.duration);
      }).observe({type: "longtask"});
      return true;
    });
    const started = Date.now();
    await (await page.$("#pick-zip")).uploadFile(file);
    await page.waitForFunction(() => !document.getElementById("error").hidden ||
                                     document.getElementById("vertices"), {timeout: 300000});
    const seconds = (Date.now() - started) / 1000;
    const peak = renderers.reduce((sum, pid) => sum + status(pid, "VmHWM"), 0);
    const above = (peak - level) / 1048576;
    const opened = await page.$eval("#error", (e) => e.hidden);
    const longest = await page.evaluate(() => window.longest);
    if (processFigures)
      report(c.what + ", renderer's peak above its level", `${above.toFixed(0)} MB (${opened ? "opened" : "refused"} ` +
             `after ${seconds.toFixed(1)} s)`, `< ${c.goal} MB`, above < c.goal && opened === Boolean(c.opens));
    else
      report(c.what, `${opened ? "opened" : "refused"} after ${seconds.toFixed(1)} s`, c.opens ? "opens" : "refused",
             opened === Boolean(c.opens));
    if (observed) report(c.what + ", the page's longest task meanwhile", `${longest.toFixed(0)} ms`, "< 200 ms", longest < 200);
  }

  // The large frame: native benchmark and the page, in one run.
  const big = path.join(scratch, "big");
  execFileSync(path.join(benchBuild, "bench", "shpgen"), [big, "10000", "50000"]);
  const json = JSON.parse(execFileSync(path.join(benchBuild, "bench", "shpbench"),
      ["--benchmark_filter=BM_GeneratedSceneFrame/10000/50000$", "--benchmark_format=json"], {encoding: "utf8"}));
  const nativeMs = json.benchmarks[0].real_time;   // unit: ms
  // The files go into the page once; only render() itself is timed.
  await page.evaluate((wire) => {
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    window.benchFiles = wire.map((f) => ({path: f.path, data: bytes(f.data)}));
  }, h.readScene(big).map((f) => ({path: f.path, data: f.data.toString("base64")})));
  const timed = (count) => page.evaluate(async (count) => {
    const started = performance.now();
    const r = await window.shpview.render(window.benchFiles, 0, count);
    if (r.exit !== 0) throw new Error("the large scene stopped: " + r.line);
    return performance.now() - started;
  }, count);
  await timed(1);
  const few = median([await timed(1), await timed(1), await timed(1)]);
  const many = await timed(201);
  const webMs = (many - few) / 200;
  report("frame of 10,000 quads and 50,000 particles", `${webMs.toFixed(2)} ms in the browser, ${nativeMs.toFixed(2)} ms native: ${(webMs / nativeMs).toFixed(2)}x`,
         "< 2x", webMs < 2 * nativeMs);
  await page.close();
} finally {
  await browser.close();
  await server.stop();
  fs.rmSync(scratch, {recursive: true, force: true});
}
// A benchmark reports; it does not fail the suite over a figure.
const over = results.filter((r) => !r.ok);
console.log(over.length ? `${over.length} of ${results.length} figures over their goals` : "every figure within its goal");
