// The page in a real browser: Debian's chromium, headless, driven by
// puppeteer-core, against the site of `make web` served on 127.0.0.1.
// The frames must be shprender's to the byte; the live page must run at
// 70 frames a second, stop on a key and start again on Enter; scenes open
// from the file inputs, a .zip and the address; bad input gives its line.
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {after, describe, test} from "node:test";
import * as h from "./harness.mjs";

const fixtures = path.join(h.sourceDir, "tests", "fixtures");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "shpview-web-test-"));
let server, browser, page;

// The site plus the archives the tests open by address.
const served = path.join(scratch, "site");

function zipFolder(dir, zipPath, top) {
  // python3's zipfile (deflated), with the scene inside a top folder.
  const parent = fs.mkdtempSync(path.join(scratch, "zip-"));
  fs.cpSync(dir, path.join(parent, top), {recursive: true});
  execFileSync("python3", ["-c", `
import os, sys, zipfile
root, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for d, _, names in sorted(os.walk(root)):
        for n in sorted(names):
            p = os.path.join(d, n)
            z.write(p, os.path.relpath(p, root))
`, parent, zipPath]);
  return fs.readFileSync(zipPath);
}

// However the run ends, nothing stays in the temporary folder.
process.once("exit", () => fs.rmSync(scratch, {recursive: true, force: true}));

// Set up once, before any test: a browser that cannot start fails the run
// once, with its own words, instead of every test.
try {
  fs.mkdirSync(served);
  for (const name of fs.readdirSync(h.siteDir)) fs.symlinkSync(path.join(h.siteDir, name), path.join(served, name));
  zipFolder(path.join(fixtures, "render", "castle"), path.join(served, "castle.zip"), "Castle");
  fs.mkdirSync(h.artefactDir, {recursive: true});
  server = await h.serve(served);
  browser = await h.launch();
  page = await h.openPage(browser, server.url);
} catch (e) {
  if (server) await server.stop();
  console.error(e.message);
  process.exit(1);
}

after(async () => {
  await browser.close();
  await server.stop();
});

// A scene whose pixel cylinder asks for more memory than any budget.
const hugeScene = () => [
  {path: "SCENE.SHP",
   data: Buffer.from("#object\n  pixelcyl r4h5l6 (0,0,0) (0,0,0) 1 2000000000 0 200 (50,30,0) (20,-30,0) (150,-120,250) (0,0,0)\n#end\n")},
  {path: "GRAPHICS/HOUSE.PCX", data: fs.readFileSync(path.join(h.demoDir, "GRAPHICS", "HOUSE.PCX"))},
];

function assertSameRun(got, want, what) {
  assert.equal(got.exit, want.exit, what + ": exit code");
  if (want.exit !== 0) {
    assert.equal(got.line, want.line, what + ": the line printed");
    return;
  }
  assert.deepEqual(got.counts, want.counts, what + ": counts");
  assert.ok(got.palette.equals(want.palette), what + ": palette");
  assert.equal(got.frames.length, want.frames.length, what + ": frames");
  got.frames.forEach((f, i) => assert.ok(f.equals(want.frames[i]), `${what}: frame ${i} differs`));
}

const text = (id) => page.$eval("#" + id, (e) => (e.hidden ? "" : e.textContent));

const waitForScene = () =>
  h.waitFor(page, "the scene's first frame on the canvas", async () =>
    !document.getElementById("screen").hidden && (await window.shpview.shown()).frame >= 0 &&
    document.getElementById("status").textContent.startsWith("A key"));

async function waitForError() {
  await h.waitFor(page, "an error line instead of the picture", () => !document.getElementById("error").hidden);
  const lines = await text("error");
  assert.doesNotMatch(lines, /\b\w*Error: /, "no words of JavaScript's own");
  return lines;
}

// A key in the canvas, then the page's word that the animation stopped.
async function stopWithKeyIn(where, key = "x") {
  await where.focus("#screen");
  await where.keyboard.press(key);
  await h.waitFor(where, "the animation to stop after a key",
                  () => document.getElementById("status").textContent.startsWith("Stopped"));
}
const stopWithKey = (key) => stopWithKeyIn(page, key);

// Set before a key or tap starts the animation again: resolves to the frame
// shown when the status says it runs (-1: none yet, as at the scene's
// start) and the first frame drawn after that, both seen in the page itself,
// so a slow test cannot miss them.
function framesOnceRunning(where) {
  return where.evaluate(() => new Promise((done) => {
    const status = document.getElementById("status");
    new MutationObserver(async (_, observer) => {
      if (!status.textContent.startsWith("A key")) return;
      observer.disconnect();
      const atStart = (await window.shpview.shown()).frame;
      const first = async () => {
        const s = await window.shpview.shown();
        if (s.frame < 0) { requestAnimationFrame(first); return; }
        let t = "";
        for (let i = 0; i < s.indices.length; i += 0x8000) t += String.fromCharCode.apply(null, s.indices.subarray(i, i + 0x8000));
        done({atStart, frame: s.frame, indices: t});
      };
      requestAnimationFrame(first);
    }).observe(status, {childList: true, characterData: true, subtree: true});
  })).then((seen) => ({atStart: seen.atStart, frame: seen.frame, indices: Buffer.from(seen.indices, "latin1")}));
}

describe("render equals shprender --raw", () => {
  const cases = [
    {name: "demo", dir: h.demoDir, runs: [[0, 3], [359, 2]]},
    {name: "castle", dir: path.join(fixtures, "render", "castle"), runs: [[0, 3], [90, 1], [32768, 1]]},
    {name: "faults", dir: path.join(fixtures, "render", "faults"), runs: [[0, 4], [150, 1]]},
    {name: "house (names by case and \\)", dir: path.join(fixtures, "scenes", "house"), runs: [[0, 2]]},
    {name: "a missing sub-object", dir: path.join(fixtures, "scenes", "missing"), runs: [[0, 1]]},
    {name: "a cycle of sub-objects", dir: path.join(fixtures, "scenes", "cycle"), runs: [[0, 1]]},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const files = h.readScene(c.dir);
      for (const [start, count] of c.runs)
        assertSameRun(await h.renderInPage(page, files, start, count), h.shprender(c.dir, start, count),
                      `${c.name} from ${start}`);
    });
  }

  test("a scene beyond the memory budget stops with error 203, as natively", async () => {
    const dir = path.join(scratch, "huge");
    fs.mkdirSync(path.join(dir, "GRAPHICS"), {recursive: true});
    for (const f of hugeScene()) fs.writeFileSync(path.join(dir, f.path), f.data);
    // Refused from the count it asks for, before anything is allocated:
    // well within the limit even on a busy machine.
    const started = Date.now();
    const got = await h.renderInPage(page, h.readScene(dir), 0, 1);
    assert.ok(Date.now() - started < 30000, "203 within 30 seconds");
    assert.equal(got.exit, 203);
    assertSameRun(got, h.shprender(dir, 0, 1), "huge");
  });

  test("names that are not UTF-8 are stored as their bytes and resolve by letter case", async () => {
    // The castle with its flag in a file named in Latin-1 (not UTF-8),
    // named in SCENE.SHP in other letter case.
    const castle = path.join(fixtures, "render", "castle");
    const dir = path.join(scratch, "latin1");
    fs.cpSync(castle, dir, {recursive: true});
    const flag = Buffer.from("FL\xc4G.SHP", "latin1");
    fs.renameSync(path.join(dir, "FLAG.SHP"), Buffer.concat([Buffer.from(dir + "/"), flag]));
    const scene = fs.readFileSync(path.join(dir, "SCENE.SHP"), "latin1").replace('"FLAG.SHP"', '"fl\xc4g.shp"');
    fs.writeFileSync(path.join(dir, "SCENE.SHP"), Buffer.from(scene, "latin1"));
    const files = h.readScene(castle).map((f) => (f.path === "FLAG.SHP" ? {path: flag, data: f.data} : f))
                   .map((f) => (f.path === "SCENE.SHP" ? {path: f.path, data: Buffer.from(scene, "latin1")} : f));
    const want = h.shprender(dir, 0, 2);
    assertSameRun(await h.renderInPage(page, files, 0, 2), want, "castle, Latin-1 names");
    assertSameRun(want, h.shprender(castle, 0, 2), "the same frames as the castle's");
  });
});

describe("the live page", () => {
  test("shows the demo with its counts; shown() is render's frame", async () => {
    await page.goto(server.url);
    await waitForScene();
    const want = h.shprender(h.demoDir, 0, 1);
    assert.equal(await text("vertices"), String(want.counts[0]));
    assert.equal(await text("faces"), String(want.counts[1]));
    await stopWithKey("x");
    const shown = await h.shownInPage(page);
    const same = h.shprender(h.demoDir, shown.frame, 1);
    assert.ok(shown.indices.equals(same.frames[0]), `frame ${shown.frame} on the canvas`);
  });

  test("70 frames a second whatever the display's refresh; far behind, it goes on from now", async () => {
    // The animation frames come from the test, with the time stamps of a
    // 60 Hz and a 144 Hz display, so the count is exact on any machine.
    // Without OffscreenCanvas the page sends the worker its own animation
    // frames and draws the rows it gets back: that way is tested here too.
    const driven = await browser.newPage();
    try {
      await driven.evaluateOnNewDocument(() => {
        delete HTMLCanvasElement.prototype.transferControlToOffscreen;
        let waiting = [];
        window.requestAnimationFrame = (callback) => waiting.push(callback);
        window.cancelAnimationFrame = () => {};
        window.animationFrameAt = (t) => {
          const now = waiting;
          waiting = [];
          for (const callback of now) callback(t);
        };
      });
      await driven.goto(server.url);
      await driven.waitForFunction(() => document.getElementById("status").textContent.startsWith("A key"),
                                   {polling: 100, timeout: h.patience});
      const frameAfter = (times) => driven.evaluate(async (times) => {
        for (const t of times) window.animationFrameAt(t);
        return (await window.shpview.shown()).frame;
      }, times);
      const ticks = (from, hz, seconds) => Array.from({length: hz * seconds}, (_, i) => from + ((i + 1) * 1000) / hz);
      assert.equal(await frameAfter([1000]), 0, "the first animation frame shows frame 0");
      assert.equal(await frameAfter(ticks(1000, 60, 1)), 70, "one second at 60 Hz");
      assert.equal(await frameAfter(ticks(2000, 144, 1)), 140, "one more second at 144 Hz");
      assert.equal(await frameAfter(ticks(3000, 30, 2)), 280, "two more seconds at 30 Hz");
      assert.equal(await frameAfter([9000]), 281, "after six seconds hidden: one frame, no catching up");
      assert.equal(await frameAfter(ticks(9000, 60, 1)), 351, "then 70 a second again");
      const shownThere = await h.shownInPage(driven);
      assert.ok(shownThere.indices.equals(h.shprender(h.demoDir, 351, 1).frames[0]), "frame 351 is render's");
      // The rows the worker sent are on the canvas.
      const colours = await driven.evaluate(() => {
        const data = document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 200).data;
        const seen = new Set();
        for (let i = 0; i < data.length; i += 4) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return seen.size;
      });
      assert.ok(colours > 20, `the rows are on the canvas (${colours} colours)`);
    } finally {
      await driven.close();
    }
  });

  test("shown() and render() from the page's first moment wait for the module; nothing throws", async () => {
    const early = await browser.newPage();
    const problems = [];
    early.on("pageerror", (e) => problems.push(String(e)));
    try {
      // Called as soon as the page's script has run, long before the module is ready.
      await early.evaluateOnNewDocument(() => document.addEventListener("DOMContentLoaded", () => {
        const scene = [{path: "SCENE.SHP", data: new TextEncoder().encode("#object\n#end\n")}];
        window.early = Promise.all([window.shpview.shown(), window.shpview.render(scene, 0, 1)]);
      }));
      await early.goto(server.url);
      const [shown, rendered] = await early.evaluate(async () => {
        const [s, r] = await window.early;
        return [{frame: s.frame, length: s.indices.length}, r];
      });
      assert.ok(Number.isInteger(shown.frame) && shown.frame >= -1, `shown() gave frame ${shown.frame}`);
      assert.equal(shown.length, 64000);
      assert.equal(rendered.exit, 2, "no GRAPHICS\\HOUSE.PCX: " + JSON.stringify(rendered));
      assert.match(rendered.line, /^Runtime error 2 at 0x[0-9A-F]{8}$/);
      await h.waitFor(early, "the demo after the early calls", async () =>
        document.getElementById("status").textContent.startsWith("A key") && (await window.shpview.shown()).frame >= 0);
      assert.deepEqual(problems, [], "no uncaught errors in the page");
    } finally {
      await early.close();
    }
  });

  test("the page's icons are the application's", async () => {
    const icons = await page.evaluate(async () => Promise.all(
      Array.from(document.querySelectorAll("link[rel~=icon], link[rel=apple-touch-icon]"), async (link) => {
        const response = await fetch(link.href);
        const bitmap = await createImageBitmap(await response.blob());
        return {href: link.getAttribute("href"), sizes: link.getAttribute("sizes"), size: `${bitmap.width}x${bitmap.height}`};
      })));
    assert.ok(icons.length >= 1, "an icon is named");
    for (const icon of icons) {
      if (icon.sizes) assert.equal(icon.size, icon.sizes, icon.href);
      const n = /icon-(\d+)\.png$/.exec(icon.href)[1];
      const built = fs.readFileSync(path.join(h.nativeBuild, "packaging", "icons", `${n}x${n}`, "apps", "shpview.png"));
      assert.ok(fs.readFileSync(path.join(h.siteDir, icon.href)).equals(built), icon.href + " is the application icon");
    }
  });

  test("a key stops, Enter starts again from frame 0", async () => {
    await page.goto(server.url);
    await waitForScene();
    // Past the first frames, so that a start again from frame 0 shows.
    await h.waitFor(page, "ten frames of the scene", async () => (await window.shpview.shown()).frame >= 10);
    await stopWithKey(" ");
    const stopped = await h.shownInPage(page);
    await h.animationFrames(page, 30);
    const later = await h.shownInPage(page);
    assert.equal(later.frame, stopped.frame, "no frame after the key");
    assert.ok(later.indices.equals(stopped.indices), "the last frame stays");

    const restarted = framesOnceRunning(page);
    await page.keyboard.press("Enter");
    const again = await restarted;
    assert.equal(again.atStart, -1, "Enter starts again from frame 0");
    assert.ok(again.frame < stopped.frame, `restarted: frame ${again.frame}, stopped at ${stopped.frame}`);
    assert.ok(again.indices.equals(h.shprender(h.demoDir, again.frame, 1).frames[0]), `frame ${again.frame} after the restart`);

    // Restart, from a stop: frame 0 again, running.
    await h.waitFor(page, "frames past those before the stop", async (k) => (await window.shpview.shown()).frame > k, stopped.frame);
    await stopWithKey("x");
    const running = framesOnceRunning(page);
    await page.click("#restart");
    const restartedAt = (await running).frame;
    assert.ok(restartedAt < stopped.frame, `Restart began again: frame ${restartedAt}, stopped at ${stopped.frame}`);
  });

  // Needs Chromium's DevTools protocol (downloads), as do the drop and the
  // folder input below (WebDriver BiDi gives a file input no folder).
  const chromiumOnly = h.firefox && "needs Chromium's DevTools protocol";
  test("the screenshot shows the picture, and Save PNG gives F12's pixels", {skip: chromiumOnly}, async () => {
    await page.goto(server.url);
    await waitForScene();
    await h.animationFrames(page, 20);
    await stopWithKey("q");
    const frame = (await h.shownInPage(page)).frame;

    const downloads = fs.mkdtempSync(path.join(scratch, "downloads-"));
    const cdp = await browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: downloads, eventsEnabled: true});
    const completed = new Promise((done, fail) => {
      const limit = setTimeout(() => fail(new Error(`waited ${h.patience / 1000} s for Save PNG's download`)), h.patience);
      cdp.on("Browser.downloadProgress", (e) => {
        if (e.state === "completed") done(clearTimeout(limit));
        if (e.state === "canceled") fail(new Error("Save PNG's download was cancelled"));
      });
    });
    await page.click("#save");
    await completed;
    const saved = path.join(downloads, `shpview-${String(frame).padStart(5, "0")}.png`);
    assert.ok(fs.existsSync(saved), "Save PNG wrote " + saved);

    // shprender's 960x720 PNG of the same frame (the F12 enlargement).
    const out = path.join(scratch, "png");
    execFileSync(path.join(h.nativeBuild, "tools", "shprender"),
                 ["--out", out, "--start", String(frame), "--frames", "1", "--scale", "3", h.demoDir]);
    const native = fs.readFileSync(path.join(out, `frame-${String(frame).padStart(5, "0")}.png`));

    const shot = path.join(h.artefactDir, "page.png");
    await page.screenshot({path: shot});
    const box = await (await page.$("#screen")).boundingBox();

    const cmp = await page.evaluate(async (savedB64, nativeB64, shotB64, box) => {
      const pixels = async (b64, crop) => {
        const bitmap = await createImageBitmap(new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]));
        const [x, y, w, hgt] = crop || [0, 0, bitmap.width, bitmap.height];
        const c = new OffscreenCanvas(w, hgt);
        const g = c.getContext("2d");
        g.drawImage(bitmap, -x, -y);
        return {w, h: hgt, data: g.getImageData(0, 0, w, hgt).data};
      };
      const saved = await pixels(savedB64), native = await pixels(nativeB64);
      const shot = await pixels(shotB64, [Math.round(box.x), Math.round(box.y), Math.round(box.width), Math.round(box.height)]);
      let savedDiff = 0;
      for (let i = 0; i < saved.data.length; i++) if (saved.data[i] !== native.data[i]) savedDiff++;
      // The browser's own enlargement may place row boundaries one row
      // apart from the screenshot's; all else must match.
      let same = 0, colours = new Set();
      for (let i = 0; i < shot.w * shot.h; i++) {
        const k = i * 4;
        colours.add((shot.data[k] << 16) | (shot.data[k + 1] << 8) | shot.data[k + 2]);
        if (shot.data[k] === saved.data[k] && shot.data[k + 1] === saved.data[k + 1] && shot.data[k + 2] === saved.data[k + 2]) same++;
      }
      return {sizes: [saved.w, saved.h, native.w, native.h, shot.w, shot.h], savedDiff, same: same / (shot.w * shot.h),
              colours: colours.size};
    }, fs.readFileSync(saved).toString("base64"), native.toString("base64"), fs.readFileSync(shot).toString("base64"), box);
    assert.deepEqual(cmp.sizes, [960, 720, 960, 720, 960, 720]);
    assert.equal(cmp.savedDiff, 0, "Save PNG equals shprender --scale 3");
    assert.ok(cmp.colours > 20, `the canvas is not blank (${cmp.colours} colours)`);
    assert.ok(cmp.same > 0.97, `the screenshot matches the PNG (${(cmp.same * 100).toFixed(1)}% of pixels)`);
  });
});

describe("on a phone", () => {
  test("390x844 with touch: the picture fills the width at 4:3, the buttons fit, taps stop and start, a .zip opens",
       {skip: h.firefox && "needs Chromium's device emulation"}, async () => {
    const phone = await browser.newPage();
    try {
      await phone.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3});
      await phone.goto(server.url);
      const status = () => phone.$eval("#status", (e) => e.textContent);
      await h.waitFor(phone, "the demo on the phone, past its first frames", async () =>
        document.getElementById("status").textContent.startsWith("A key") && (await window.shpview.shown()).frame >= 10);
      const box = await (await phone.$("#screen")).boundingBox();
      assert.equal(box.x, 0);
      assert.equal(box.width, 390, "the picture fills the width");
      assert.equal(box.height, 292.5, "at 4:3");
      for (const id of ["pick-folder", "pick-zip", "restart", "fullscreen", "save"]) {
        const b = await phone.$eval("#" + id, (e) => {
          const r = (e.closest("label") || e).getBoundingClientRect();
          return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width};
        });
        assert.ok(b.width > 0 && b.left >= 0 && b.right <= 390 && b.top >= box.y + box.height && b.bottom <= 844,
                  `${id} is on the screen, under the picture: ${JSON.stringify(b)}`);
      }
      const centre = [box.x + box.width / 2, box.y + box.height / 2];
      await phone.touchscreen.tap(...centre);
      await h.waitFor(phone, "the animation to stop after a tap", () => document.getElementById("status").textContent.startsWith("Stopped"));
      const stopped = await h.shownInPage(phone);
      const restarted = framesOnceRunning(phone);
      await phone.touchscreen.tap(...centre);
      const again = await restarted;
      assert.ok(again.frame < stopped.frame, `started again: frame ${again.frame}, stopped at ${stopped.frame}`);
      await (await phone.$("#pick-zip")).uploadFile(path.join(served, "castle.zip"));
      const want = h.shprender(path.join(fixtures, "render", "castle"), 0, 1);
      await h.waitFor(phone, "the castle's counts", (v) => document.getElementById("vertices")?.textContent === v,
                      String(want.counts[0]));
      assert.match(await status(), /^A key/);
    } finally {
      await phone.close();
    }
  });
});

describe("offline", () => {
  test("after the first visit the page and the demo open without a network; a new build is served at once",
       {skip: h.firefox && "needs Chromium's network emulation"}, async () => {
    // A server of its own: its origin's service worker and cache are this test's.
    const site = path.join(scratch, "offline-site");
    fs.mkdirSync(site);
    for (const name of fs.readdirSync(h.siteDir)) fs.symlinkSync(path.join(h.siteDir, name), path.join(site, name));
    let own = await h.serve(site);
    const visitor = await browser.newPage();
    const scene = () => h.waitFor(visitor, "the demo's first frame", async () =>
      document.getElementById("status").textContent.startsWith("A key") && (await window.shpview.shown()).frame >= 0);
    const kept = () => visitor.evaluate(async () => {
      const keys = (await caches.keys()).filter((k) => k.startsWith("shpview-"));
      return {keys, files: keys.length === 1 ? (await (await caches.open(keys[0])).keys()).length : 0};
    });
    try {
      await visitor.goto(own.url);
      await scene();
      await visitor.evaluate(() => navigator.serviceWorker.ready);
      const first = await kept();
      assert.equal(first.keys.length, 1, "one cache");
      const sw = fs.readFileSync(path.join(h.siteDir, "sw.js"), "utf8");
      assert.equal(first.files, JSON.parse(/const FILES = (\[.*\]);/.exec(sw)[1]).length, "every file of the site kept");

      // The network gone: no server, and the page offline.
      await own.stop();
      await visitor.setOfflineMode(true);
      await visitor.reload();
      await scene();
      await stopWithKeyIn(visitor);
      const shown = await h.shownInPage(visitor);
      assert.ok(shown.indices.equals(h.shprender(h.demoDir, shown.frame, 1).frames[0]), `frame ${shown.frame} offline`);

      // A new build on the same address: its page at once, then its cache alone.
      fs.rmSync(path.join(site, "sw.js"));
      fs.writeFileSync(path.join(site, "sw.js"), sw.replace(/const CACHE = "shpview-\w+"/, 'const CACHE = "shpview-rebuilt"'));
      fs.rmSync(path.join(site, "index.html"));
      fs.writeFileSync(path.join(site, "index.html"), fs.readFileSync(path.join(h.siteDir, "index.html"), "utf8")
        .replace("<title>shpview</title>", '<title>shpview</title>\n<meta name="build" content="rebuilt">'));
      own = await h.serve(site, own.port);
      await visitor.setOfflineMode(false);
      await visitor.reload();
      await scene();
      assert.equal(await visitor.$eval("meta[name=build]", (e) => e.content).catch(() => "the old page"), "rebuilt");
      await h.waitFor(visitor, "the new build's cache alone", async () => {
        const keys = (await caches.keys()).filter((k) => k.startsWith("shpview-"));
        return keys.length === 1 && keys[0] === "shpview-rebuilt";
      });
    } finally {
      await visitor.close();
      await own.stop();
    }
  });
});

describe("opening scenes", () => {
  const castle = path.join(fixtures, "render", "castle");

  async function assertShowsCastle() {
    const want = h.shprender(castle, 0, 1);
    await h.waitFor(page, "the castle's counts under the picture",
                    (v) => document.getElementById("vertices")?.textContent === v && !document.getElementById("screen").hidden,
                    String(want.counts[0]));
    await waitForScene();
    assert.equal(await text("vertices"), String(want.counts[0]));
    assert.equal(await text("faces"), String(want.counts[1]));
    await stopWithKey("x");
    const shown = await h.shownInPage(page);
    assert.ok(shown.indices.equals(h.shprender(castle, shown.frame, 1).frames[0]), "the castle's frame");
  }

  const folderInput = h.firefox && "WebDriver BiDi gives a file input no folder";
  test("a folder through the folder input", {skip: folderInput}, async () => {
    await page.goto(server.url);
    await waitForScene();
    const input = await page.$("#pick-folder");
    await input.uploadFile(castle);   // a folder, as the folder picker gives it
    await assertShowsCastle();
  });

  test("a .zip through the file input, and by address", async () => {
    await page.goto(server.url);
    await waitForScene();
    const zip = path.join(served, "castle.zip");
    await (await page.$("#pick-zip")).uploadFile(zip);
    await assertShowsCastle();
    await page.goto(server.url + "?zip=castle.zip");
    await assertShowsCastle();
  });

  test("a folder and a .zip dropped on the page", {skip: h.firefox && "needs Chromium's DevTools protocol"}, async () => {
    const cdp = await page.createCDPSession();
    const drop = async (file) => {
      const data = {items: [], files: [file], dragOperationsMask: 1};
      for (const type of ["dragEnter", "dragOver", "drop"]) await cdp.send("Input.dispatchDragEvent", {type, x: 400, y: 300, data});
    };
    for (const file of [castle, path.join(served, "castle.zip")]) {
      await page.goto(server.url);
      await waitForScene();
      await drop(file);
      await assertShowsCastle();
    }
  });

  // From now on every text of the status line goes to window.statusSeen.
  const recordStatus = () => page.evaluate(() => {
    const status = document.getElementById("status");
    window.statusSeen = [];
    new MutationObserver(() => window.statusSeen.push(status.textContent))
      .observe(status, {childList: true, characterData: true, subtree: true});
  });

  // want: the page's lines, or native: the scene folder whose shprender
  // run gives them (its line, then what it wrote to standard error).
  test("opening shows progress, and Cancel stops it; the page stays usable", async () => {
    // Every status line while the castle opens from the .zip input.
    await page.goto(server.url);
    await waitForScene();
    await recordStatus();
    await (await page.$("#pick-zip")).uploadFile(path.join(served, "castle.zip"));
    await assertShowsCastle();
    const seen = await page.evaluate(() => window.statusSeen);
    const size = (fs.statSync(path.join(served, "castle.zip")).size / 1e6).toFixed(1);
    assert.ok(seen.some((t) => t === `Opening\u2026 ${size} of ${size} MB read.` || t.startsWith(`Opening\u2026 ${size} of ${size} MB read, `)),
              "the bytes read: " + JSON.stringify(seen));
    assert.equal(await page.$eval("#cancel", (e) => e.hidden), true, "no Cancel once open");

    // An archive whose answer the test's web server holds back until
    // after Cancel.
    fs.copyFileSync(path.join(served, "castle.zip"), path.join(served, "held.zip"));
    const held = server.hold("held.zip");
    try {
      await page.goto(server.url + "?zip=held.zip");
      await h.within("the request of held.zip", held.asked);
      await h.waitFor(page, "the Cancel button while the archive downloads", () => !document.getElementById("cancel").hidden);
      assert.match(await text("status"), /^Opening/);
      await page.click("#cancel");
      assert.match(await waitForError(), /^Cancelled\.$/, "nothing was shown before in this page");
    } finally {
      held.release();
    }
    await (await page.$("#pick-zip")).uploadFile(path.join(served, "castle.zip"));
    await assertShowsCastle();
  });

  test("a large scene shows the lines loaded before the scene", async () => {
    // 300,000 points, each its own line, in a .zip.
    const points = 300000;
    let shp = "#object\n";
    for (let i = 1; i <= points; i++) shp += `  point ${i} (${i % 1000}, ${i % 77}, 5)\n`;
    shp += "#end\n";
    const zip = path.join(scratch, "lines.zip");
    fs.writeFileSync(zip, h.makeZip([
      {name: "SCENE.SHP", data: Buffer.from(shp)},
      {name: "GRAPHICS/HOUSE.PCX", data: fs.readFileSync(path.join(h.demoDir, "GRAPHICS", "HOUSE.PCX"))}]));
    await page.goto(server.url);
    await waitForScene();
    // Every status line from the choice of the file until the scene runs.
    await recordStatus();
    await (await page.$("#pick-zip")).uploadFile(zip);
    await h.waitFor(page, "the large scene's counts under the picture",
                    (v) => document.getElementById("vertices")?.textContent === v, String(points));
    await waitForScene();
    const seen = await page.evaluate(() => window.statusSeen);
    const shownAt = seen.findIndex((t) => t.startsWith("A key"));
    const loading = seen.slice(0, shownAt).map((t) => /, ([\d,]+) lines loaded\.$/.exec(t)).filter((m) => m);
    assert.ok(loading.length > 0, "a lines-loaded figure before the scene: " + JSON.stringify(seen));
    const counts = loading.map((m) => Number(m[1].replaceAll(",", "")));
    for (const [i, n] of counts.entries()) {
      assert.ok(n > 0 && n <= points + 2, `${n} lines loaded of ${points + 2}`);
      if (i) assert.ok(n >= counts[i - 1], "the figure only grows: " + counts);
    }
    assert.match(loading[0].input, /^Opening\u2026 [\d.]+ of [\d.]+ MB read, [\d.]+ MB unpacked, /,
                 "beside the bytes read and unpacked");
  });

  const bad = [
    {name: "a scene beyond the memory budget", files: hugeScene,
     want: /^Runtime error 203 at 0x[0-9A-F]{8}\nSCENE\.SHP line 2: not enough memory: loading would take more than the 512 MiB it may use$/},
    {name: "a scene with a missing sub-object", native: path.join(fixtures, "scenes", "missing")},
    {name: "a cycle of sub-objects", native: path.join(fixtures, "scenes", "cycle")},
    {name: "a scene without GRAPHICS/HOUSE.PCX", files: () => [{path: "SCENE.SHP", data: Buffer.from("#object\n#end\n")}],
     native: true},
    {name: "a folder without SCENE.SHP", files: () => [{path: "README.TXT", data: Buffer.from("hello")}],
     want: /^No SCENE\.SHP in bad-\w+(\.zip)?\.$/},
  ];
  for (const c of bad) {
    test(c.name + " shows its line; the page stays usable", async () => {
      await page.goto(server.url);
      await waitForScene();
      const dir = fs.mkdtempSync(path.join(scratch, "bad-"));
      for (const f of c.files ? c.files() : h.readScene(c.native)) {
        fs.mkdirSync(path.dirname(path.join(dir, f.path)), {recursive: true});
        fs.writeFileSync(path.join(dir, f.path), f.data);
      }
      if (h.firefox) {
        // As a .zip of the folder's files: BiDi gives a file input no folder.
        const zip = dir + ".zip";
        fs.writeFileSync(zip, h.makeZip(h.readScene(dir).map((f) => ({name: f.path, data: f.data}))));
        await (await page.$("#pick-zip")).uploadFile(zip);
      } else {
        await (await page.$("#pick-folder")).uploadFile(dir);
      }
      if (c.native) {
        const want = h.shprender(dir, 0, 1);
        assert.notEqual(want.exit, 0);
        assert.equal(await waitForError(), [want.line, ...want.said].join("\n"), "shprender's words");
      } else {
        assert.match(await waitForError(), c.want);
      }
      assert.equal(await page.$eval("#screen", (e) => e.hidden), true, "no picture");
      await (await page.$("#pick-zip")).uploadFile(path.join(served, "castle.zip"));
      await assertShowsCastle();
    });
  }

  test("an archive whose names share records opens, each name with the record's data", async () => {
    const files = h.readScene(castle);
    const zip = path.join(scratch, "castle-shared.zip");
    // The castle in a deeper folder, and again at the top (the scene that
    // opens) with names that share the deeper records.
    fs.writeFileSync(zip, h.makeZip([...files.map((f) => ({name: "deeper/" + f.path, data: f.data})),
                                     ...files.map((f, i) => ({name: f.path, sameAs: i}))]));
    await page.goto(server.url);
    await waitForScene();
    await (await page.$("#pick-zip")).uploadFile(zip);
    await assertShowsCastle();
  });

  test("an archive of stored entries opens, an empty one among them", async () => {
    const zip = path.join(scratch, "castle-stored.zip");
    fs.writeFileSync(zip, h.makeZip([...h.readScene(castle).map((f) => ({name: f.path, data: f.data, stored: true})),
                                     {name: "EMPTY", data: Buffer.alloc(0), stored: true}]));
    await page.goto(server.url);
    await waitForScene();
    await (await page.$("#pick-zip")).uploadFile(zip);
    await assertShowsCastle();
  });

  test("bad archives: not a zip, damaged, too large for the budget, a name outside, a lying size, shared records", async () => {
    const good = fs.readFileSync(path.join(served, "castle.zip"));
    const damaged = Buffer.from(good);
    for (let i = 200; i < 260; i++) damaged[i] ^= 0x5a;
    // The central directory claims 3 GiB for the first file.
    const huge = Buffer.from(good);
    const cd = huge.indexOf(Buffer.from([0x50, 0x4b, 0x01, 0x02]));
    huge.writeUInt32LE(0xc0000000, cd + 24);
    // zip with a field of its first central directory entry changed (16:
    // the CRC-32, 20: the packed size).
    const changed = (zip, field, change) => {
      const at = zip.indexOf(Buffer.from([0x50, 0x4b, 0x01, 0x02])) + field;
      zip.writeUInt32LE(change(zip.readUInt32LE(at)), at);
      return zip;
    };
    const wrongCrc = (zip) => changed(zip, 16, (crc) => (crc ^ 1) >>> 0);
    const scene = fs.readFileSync(path.join(castle, "SCENE.SHP"));
    const archives = [
      {name: "notzip.zip", data: Buffer.from("this is no archive\n".repeat(50)), want: /not a zip archive/},
      {name: "damaged.zip", data: damaged, want: /damaged/},
      {name: "huge.zip", data: huge, want: /would unpack to \d+ MiB, more than the 512 MiB/},
      {name: "evil.zip", data: h.makeZip([{name: "SCENE.SHP", data: fs.readFileSync(path.join(castle, "SCENE.SHP"))},
                                          {name: "../evil.txt", data: Buffer.from("outside")}]),
       want: /^evil\.zip: \.\.\/evil\.txt: its name leads out of the archive's folder \(a "\.\." part\), so the archive is refused$/},
      // 1,000 bytes declared, 256 MiB packed: refused as soon as it passes them.
      {name: "lying.zip", data: h.makeZip([{name: "SCENE.SHP", data: Buffer.alloc(256 << 20, 0x20), size: 1000}]),
       want: /^lying\.zip: the zip archive is damaged: SCENE\.SHP: longer than its declared size$/},
      {name: "crc.zip", data: wrongCrc(Buffer.from(good)),
       want: /^crc\.zip: the zip archive is damaged: Castle\/[^:]+: its CRC-32 does not match$/},
      {name: "crc-stored.zip", data: wrongCrc(h.makeZip([{name: "SCENE.SHP", data: scene, stored: true}])),
       want: /^crc-stored\.zip: the zip archive is damaged: SCENE\.SHP: its CRC-32 does not match$/},
      {name: "short.zip", data: h.makeZip([{name: "SCENE.SHP", data: scene, size: scene.length + 1000}]),
       want: /^short\.zip: the zip archive is damaged: SCENE\.SHP: shorter than its declared size$/},
      // The deflated data cut off before their last block.
      {name: "cut.zip", data: changed(h.makeZip([{name: "SCENE.SHP", data: scene}]), 20, (packed) => packed - 64),
       want: /^cut\.zip: the zip archive is damaged: SCENE\.SHP: its compressed data are damaged$/},
      // Five names for one record of 120 MiB: 600 MiB when unpacked.
      {name: "shared.zip", data: h.makeZip([{name: "SCENE.SHP", data: Buffer.alloc(120 << 20, 0x20)},
                                            ...[1, 2, 3, 4].map((k) => ({name: `COPY${k}.SHP`, sameAs: 0}))]),
       want: /^shared\.zip: the zip archive would unpack to 600 MiB, more than the 512 MiB the viewer may use$/},
    ];
    await page.goto(server.url);
    await waitForScene();
    for (const a of archives) {
      const file = path.join(scratch, a.name);
      fs.writeFileSync(file, a.data);
      await (await page.$("#pick-zip")).uploadFile(file);
      assert.match(await waitForError(), a.want, a.name);
      await (await page.$("#pick-zip")).uploadFile(path.join(served, "castle.zip"));
      await assertShowsCastle();
    }
    assert.deepEqual(page.problems, [], "no uncaught errors in the page");
  });
});
