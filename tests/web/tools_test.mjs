// The tools in the page (window.shpview.run) against the native tools of
// the build: for each input the same exit code, the same lines on both
// streams and the same files, byte for byte; and the workshop's panels,
// used as a user would, against the same tools.
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {after, before, describe, test} from "node:test";
import * as h from "./harness.mjs";

let server, browser, page;

before(async () => {
  fs.mkdirSync(h.artefactDir, {recursive: true});
  server = await h.serve(h.siteDir);
  browser = await h.launch();
  page = await h.openPage(browser, server.url);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.stop();
});

// ---- inputs ----

const demo = h.readScene(h.demoDir);
const demoFile = (name) => demo.find((f) => f.path === name).data;

// A photo-like picture: smooth colour fields with grain, as a 24-bit BMP
// (rows bottom up, padded to four bytes).
function photoBmp(width, height) {
  const row = Math.ceil((width * 3) / 4) * 4;
  const out = Buffer.alloc(54 + row * height);
  out.write("BM", 0, "latin1");
  out.writeUInt32LE(out.length, 2);
  out.writeUInt32LE(54, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(24, 28);
  out.writeUInt32LE(row * height, 34);
  let seed = 12345;
  const grain = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 24) % 23 - 11;
  const clamp = (v) => Math.max(0, Math.min(255, Math.round(v)));
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const sky = y < height * 0.45;
      const r = sky ? 90 + 80 * (y / height) : 60 + 90 * Math.sin(x / 7) ** 2;
      const g = sky ? 140 + 60 * (y / height) : 110 + 50 * Math.cos((x + y) / 11);
      const b = sky ? 230 - 40 * (x / width) : 40 + 30 * Math.sin(y / 5);
      const at = 54 + (height - 1 - y) * row + x * 3;
      out[at] = clamp(b + grain());
      out[at + 1] = clamp(g + grain());
      out[at + 2] = clamp(r + grain());
    }
  }
  return out;
}

// A frame of the demo as the indexed PNG shprender writes.
const framePng = h.runNative("shprender", ["--out", "png", "--start", "30", "--frames", "1"], demo).files[0].data;

// A textured cube as a glTF model with its .bin and its picture beside it.
function cubeGltf(picture) {
  const positions = [], uvs = [], indices = [];
  const faces = [[0, 1, 2], [0, 2, 1], [1, 0, 2], [1, 2, 0], [2, 0, 1], [2, 1, 0]];
  faces.forEach(([a, b, c], f) => {
    const sign = f % 2 ? -1 : 1;
    const base = positions.length / 3;
    for (const [u, v] of [[0, 0], [1, 0], [1, 1], [0, 1]]) {
      const p = [0, 0, 0];
      p[a] = sign;
      p[b] = u * 2 - 1;
      p[c] = v * 2 - 1;
      positions.push(...p);
      uvs.push(u, v);
    }
    indices.push(base, base + 1, base + 2, base, base + 2, base + 3);
  });
  const bin = Buffer.concat([Buffer.from(new Float32Array(positions).buffer), Buffer.from(new Float32Array(uvs).buffer),
                             Buffer.from(new Uint16Array(indices).buffer)]);
  const gltf = {
    asset: {version: "2.0"},
    scene: 0, scenes: [{nodes: [0]}], nodes: [{mesh: 0, name: "Cube"}],
    meshes: [{primitives: [{attributes: {POSITION: 0, TEXCOORD_0: 1}, indices: 2, material: 0}]}],
    materials: [{pbrMetallicRoughness: {baseColorTexture: {index: 0}}}],
    textures: [{source: 0}], images: [{uri: "picture.png"}],
    buffers: [{uri: "cube.bin", byteLength: bin.length}],
    bufferViews: [{buffer: 0, byteOffset: 0, byteLength: positions.length * 4},
                  {buffer: 0, byteOffset: positions.length * 4, byteLength: uvs.length * 4},
                  {buffer: 0, byteOffset: (positions.length + uvs.length) * 4, byteLength: indices.length * 2}],
    accessors: [{bufferView: 0, componentType: 5126, count: 24, type: "VEC3", min: [-1, -1, -1], max: [1, 1, 1]},
                {bufferView: 1, componentType: 5126, count: 24, type: "VEC2"},
                {bufferView: 2, componentType: 5123, count: 36, type: "SCALAR"}],
  };
  return [{path: "model/cube.gltf", data: Buffer.from(JSON.stringify(gltf))}, {path: "model/cube.bin", data: bin},
          {path: "model/picture.png", data: picture}];
}

const objModel = (picture) => [
  {path: "tri.obj", data: Buffer.from("mtllib tri.mtl\nv 0 0 0\nv 4 0 0\nv 4 3 0\nv 0 3 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n" +
                                      "usemtl photo\nf 1/1 2/2 3/3 4/4\n")},
  {path: "tri.mtl", data: Buffer.from("newmtl photo\nmap_Kd photo.bmp\n")},
  {path: "photo.bmp", data: picture},
];

const photo = photoBmp(97, 61);
const demoGlb = h.runNative("shpexport", ["demo.glb"], demo).files[0].data;
const house = {path: "GRAPHICS/HOUSE.PCX", data: demoFile("GRAPHICS/HOUSE.PCX")};

// [what, program, args, files]
const cases = [
  ["shpcheck on the demo", "shpcheck", [], demo],
  ["shpcheck on a scene with faults", "shpcheck", ["faults"],
   h.readScene(path.join(h.sourceDir, "tests", "fixtures", "render", "faults")).map((f) => ({...f, path: "faults/" + f.path}))],
  ["shprender --video .webp of the demo", "shprender", ["--video", "clip.webp", "--frames", "24"], demo],
  ["shprender --raw --out of the demo", "shprender", ["--raw", "--out", "raw", "--start", "100", "--frames", "2"], demo],
  ["shprender --out of the demo (PNG)", "shprender", ["--out", "png", "--frames", "1"], demo],
  ["shpexport of the demo as .glb", "shpexport", ["demo.glb"], demo],
  ["shpexport of the demo as .obj", "shpexport", ["demo.obj"], demo],
  ["shpimport of the demo's .glb", "shpimport", ["demo.glb", "scene"], [{path: "demo.glb", data: demoGlb}]],
  ["shpimport of a glTF cube with the demo's palette", "shpimport", ["--palette", "GRAPHICS/HOUSE.PCX", "--fit", "40",
                                                                      "model/cube.gltf", "cube"], [house, ...cubeGltf(framePng)]],
  ["shpimport of an OBJ with a photo", "shpimport", ["tri.obj", "tri"], objModel(photo)],
  ["shptex of a photo", "shptex", ["photo.bmp", "PHOTO.PCX"], [house, {path: "photo.bmp", data: photo}]],
  ["shptex of a photo, dithered and sized", "shptex", ["--dither", "--size", "64x40", "photo.bmp", "PHOTO.PCX"],
   [house, {path: "photo.bmp", data: photo}]],
  ["shptex of a PNG frame", "shptex", ["frame.png", "FRAME.PCX"], [house, {path: "frame.png", data: framePng}]],
  ["shpimport of a model that lies about its buffer", "shpimport", ["bad.gltf", "out"],
   [{path: "bad.gltf", data: Buffer.from(JSON.stringify({asset: {version: "2.0"}, buffers: [{uri: "b.bin", byteLength: 4e9}]}))},
    {path: "b.bin", data: Buffer.alloc(16)}]],
  ["a bad command line", "shpimport", ["model.dae", "out"], []],
];

describe("the tools in the page give the native tool's bytes", () => {
  for (const [what, program, args, files] of cases) {
    test(what + ", as the native tool", async () => {
      const want = h.runNative(program, args, files);
      const got = await h.runInPage(page, program, args, files);
      assert.equal(got.exit, want.exit, "exit code; its standard error: " + got.stderr);
      assert.equal(got.stdout, want.stdout, "standard output");
      assert.equal(got.stderr, want.stderr, "standard error");
      assert.deepEqual(got.files.map((f) => f.path), want.files.map((f) => f.path), "the files written");
      got.files.forEach((f, i) => assert.ok(f.data.equals(want.files[i].data), f.path + " differs"));
      if (want.exit === 0 && program !== "shpcheck") assert.ok(want.files.length > 0, "the run wrote something");
    });
  }
});

// A scene whose particles ask for more than loading may take: natively
// beyond the command line's 4096 MiB, and one within it but beyond the
// page's 512 MiB (which the page's tools would otherwise try to allocate,
// up to the module's 2 GiB).  Both stop in the page with the command line's
// lines, the page's budget named in them.
test("a scene past the page's memory budget stops as on the command line, at the page's 512 MiB", async () => {
  const particles = (n) => [house, {path: "SCENE.SHP", data: Buffer.from(
    `#object\npoint 1 (0,0,0)\npixelcyl r1 (0,0,0) (0,0,0) 1 ${n} 0 15 (9,9,0) (0,0,0) (0,0,0) (0,0,0)\n#end\n`)}];
  const beyondNative = 2000000000, beyondPage = 20000000;
  for (const [program, args] of [["shpcheck", []], ["shprender", ["--out", "png", "--frames", "1"]]]) {
    const native = h.runNative(program, args, particles(beyondNative));
    assert.match(native.stdout + native.stderr, /not enough memory: loading would take more than the 4096 MiB it may use/);
    for (const n of [beyondNative, beyondPage]) {
      const inPage = (text) => text.replaceAll("4096 MiB", "512 MiB").replaceAll(String(beyondNative), String(n));
      const got = await h.runInPage(page, program, args, particles(n));
      assert.equal(got.exit, native.exit, `${program}, ${n} particles: exit code`);
      assert.equal(got.stdout, inPage(native.stdout), `${program}, ${n} particles: standard output`);
      assert.equal(got.stderr, inPage(native.stderr), `${program}, ${n} particles: standard error`);
      assert.deepEqual(got.files, []);
    }
  }
});

test("run(): a program that is not a tool is refused; each run starts in a fresh folder", async () => {
  const refused = await page.evaluate(() => window.shpview.run("sh", ["-c", "true"], []).then(() => "", (e) => e.message));
  assert.match(refused, /^sh: not a tool of the page/);
  const first = await h.runInPage(page, "shptex", ["photo.bmp", "A.PCX"], [house, {path: "photo.bmp", data: photo}]);
  assert.equal(first.exit, 0, first.stderr);
  const second = await h.runInPage(page, "shpcheck", ["."], []);
  assert.equal(second.exit, h.runNative("shpcheck", ["."], []).exit);
  assert.deepEqual(second.files, [], "nothing of the first run is left");
});

// ---- the panels, as a user works with them ----

// How busy the page's thread was while the tools worked: the longest task
// the browser reports (PerformanceObserver "longtask", where there is one),
// else the longest gap between the turns of a heartbeat timer, which no
// task of the page's thread can run across (while the page is shown: a
// hidden page's timers wait by the browser's choice).  Started in the
// page; stop() gives the figure in ms.
function watchPageThread(page) {
  return page.evaluate(() => {
    if (PerformanceObserver.supportedEntryTypes.includes("longtask")) {
      window.pageThread = {longest: 0, how: "the longest task"};
      const observer = new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.pageThread.longest = Math.max(window.pageThread.longest, e.duration);
      });
      observer.observe({type: "longtask"});
      window.pageThread.stop = () => observer.disconnect();
    } else {
      window.pageThread = {longest: 0, how: "the longest gap between the turns of a timer"};
      let last = performance.now(), timer = 0;
      const beat = () => {
        const now = performance.now();
        if (document.visibilityState === "visible") window.pageThread.longest = Math.max(window.pageThread.longest, now - last);
        last = now;
        timer = setTimeout(beat, 0);
      };
      timer = setTimeout(beat, 0);
      document.addEventListener("visibilitychange", () => { last = performance.now(); });
      window.pageThread.stop = () => clearTimeout(timer);
    }
  });
}
const pageThreadBusiest = (page) => page.evaluate(() => {
  window.pageThread.stop();
  return {longest: window.pageThread.longest, how: window.pageThread.how};
});

// A browser context whose downloads go to folder (in Chromium through its
// DevTools protocol, in Firefox through WebDriver BiDi), and the download
// a click on a button starts, awaited until its file is there in full: a
// browser writes it under another name (.crdownload, .part) until then.
async function downloadingContext(folder) {
  return browser.createBrowserContext({downloadBehavior: {policy: "allow", downloadPath: folder}});
}
async function downloaded(page, button, folder, name) {
  const file = path.join(folder, name);
  fs.rmSync(file, {force: true});
  const whole = () => fs.existsSync(file) && !fs.readdirSync(folder).some((n) => /\.(crdownload|part)$/.test(n));
  // Each change in the folder is looked at.
  const watcher = fs.watch(folder);
  try {
    const there = new Promise((done, fail) => {
      watcher.on("change", () => whole() && done());
      watcher.on("error", fail);
    });
    // Firefox may hide the tab while it saves a download: the page is
    // shown again, as a user would look at it.
    await page.bringToFront();
    await page.click("#" + button);
    if (!whole()) await h.within(`the download of #${button} as ${name}`, there);
  } finally {
    watcher.close();
  }
  await page.bringToFront();
  return fs.readFileSync(file);
}

describe("the workshop panels", () => {
  test("a model opened, checked, retextured and saved gives the native tools' scene, lines and files", async (t) => {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "shpview-panels-"));
    const downloads = path.join(scratch, "downloads");
    fs.mkdirSync(downloads);
    const context = await downloadingContext(downloads);
    const page = await context.newPage();
    page.problems = [];
    page.on("pageerror", (e) => page.problems.push(String(e)));
    try {
      const cube = cubeGltf(framePng).map((f) => ({path: path.basename(f.path), data: f.data}));
      for (const f of [...cube, {path: "photo.bmp", data: photo}]) fs.writeFileSync(path.join(scratch, f.path), f.data);
      // The page's frame now against shprender's on a native folder.
      const sameFrameAs = async (files, what) => {
        const dir = path.join(scratch, "native-" + what.replace(/\W+/g, "-"));
        for (const f of files) {
          fs.mkdirSync(path.dirname(path.join(dir, f.path)), {recursive: true});
          fs.writeFileSync(path.join(dir, f.path), f.data);
        }
        // A frame of the scene first: a key before it leaves none shown.
        await h.waitFor(page, "a frame of the " + what + " scene", async () => (await window.shpview.shown()).frame >= 0);
        await page.focus("#screen");
        await page.keyboard.press("x");
        await h.waitFor(page, "the animation to stop", () => document.getElementById("status").textContent.startsWith("Stopped"));
        const shown = await h.shownInPage(page);
        const want = h.shprender(dir, shown.frame, 1);
        assert.equal(want.exit, 0, what + ": the native scene renders");
        assert.ok(shown.indices.equals(want.frames[0]), what + `: frame ${shown.frame} is shprender's`);
      };
      const waitForOpened = (title) => h.waitFor(page, "the scene " + title + " on the canvas", (t) =>
        document.title.startsWith(t + " ") && document.getElementById("status").textContent.startsWith("A key"), title);

      await page.goto(server.url);
      await h.waitFor(page, "the demo", () => document.getElementById("status").textContent.startsWith("A key"));
      await page.evaluate(() => {
        for (const id of ["import-panel", "check-panel", "texture-panel", "save-panel"]) document.getElementById(id).open = true;
      });
      await watchPageThread(page);
      await page.$eval("#import-fit", (e) => { e.value = "40"; });
      await page.$eval("#import-faces", (e) => { e.value = "10"; });
      await page.click("#import-instances");
      await (await page.$("#pick-model")).uploadFile(...cube.map((f) => path.join(scratch, f.path)));
      await waitForOpened("cube");
      const imported = h.runNative("shpimport", ["--fit", "40", "--faces", "10", "--instances", "cube.gltf", "cube"], cube);
      assert.equal(await page.$eval("#import-lines", (e) => e.textContent), imported.stderr.replace(/\n$/, ""),
                   "the import's summary lines");
      let scene = imported.files.map((f) => ({path: f.path.replace(/^cube\//, ""), data: f.data}));
      await sameFrameAs(scene, "imported");

      const checked = h.runNative("shpcheck", [], scene);
      await h.waitFor(page, "the check of the imported scene", (want) =>
        document.getElementById("check-lines").textContent === want, (checked.stdout + checked.stderr).replace(/\n$/, ""));

      // The photo in place of the model's texture.
      await (await page.$("#pick-picture")).uploadFile(path.join(scratch, "photo.bmp"));
      await h.waitFor(page, "the converted picture", () => !document.getElementById("texture-put").hidden);
      const texture = await page.$eval("#texture-replace", (e) => e.value);
      assert.match(texture, /\.PCX$/i, "the scene's textures are offered");
      const tex = h.runNative("shptex", ["--palette", "GRAPHICS/HOUSE.PCX", "photo.bmp", "OUT.PCX"],
                              [...scene, {path: "photo.bmp", data: photo}]);
      assert.equal(tex.exit, 0, tex.stderr);
      await page.click("input[name=texture-where][value=replace]");
      await page.click("#texture-apply");
      scene = [...scene.filter((f) => f.path !== texture), {path: texture, data: tex.files[0].data}];
      await h.waitFor(page, "the scene to start again with the new texture",
                      () => document.getElementById("status").textContent.startsWith("A key"));
      await sameFrameAs(scene, "retextured");

      await downloaded(page, "save-zip", downloads, "cube.zip");
      const listed = JSON.parse(execFileSync("python3", ["-c", `
import json, sys, zipfile, base64
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps({i.filename: base64.b64encode(z.read(i)).decode() for i in z.infolist()}))
`, path.join(downloads, "cube.zip")], {encoding: "utf8"}));
      assert.deepEqual(Object.keys(listed).sort(), scene.map((f) => f.path).sort(), "the scene set's names");
      for (const f of scene) assert.ok(Buffer.from(listed[f.path], "base64").equals(f.data), f.path + " in the .zip");

      const glb = h.runNative("shpexport", ["scene.glb"], scene).files[0].data;
      assert.ok((await downloaded(page, "save-glb", downloads, "cube.glb")).equals(glb), "the .glb is shpexport's");

      await page.$eval("#clip-frames", (e) => { e.value = "12"; });
      const clip = h.runNative("shprender", ["--video", "clip.webp", "--frames", "12"], scene).files[0].data;
      assert.ok((await downloaded(page, "save-webp", downloads, "cube.webp")).equals(clip), "the clip is shprender --video's");
      // Where the browser records video: a WebM and an MP4 of the clip
      // (lossy, so only their containers are looked at).
      if (await page.$eval("#save-video", (e) => !e.hidden)) {
        await page.$eval("#clip-frames", (e) => { e.value = "70"; });
        const webm = await downloaded(page, "save-video", downloads, "cube.webm");
        assert.equal(webm.readUInt32BE(0), 0x1a45dfa3, "a WebM (EBML) file");
        assert.ok(webm.length > 1000, "with frames in it: " + webm.length + " bytes");
      }
      if (await page.$eval("#save-mp4", (e) => !e.hidden)) {
        const mp4 = await downloaded(page, "save-mp4", downloads, "cube.mp4");
        assert.equal(mp4.toString("latin1", 4, 8), "ftyp", "an MP4 file");
        assert.ok(mp4.length > 1000, "with frames in it: " + mp4.length + " bytes");
      }
      // The form's face count reaches shpimport: a grid of 800 triangles,
      // simplified to about 50.
      const grid = [];
      for (let y = 0; y <= 20; y++) for (let x = 0; x <= 20; x++) grid.push(`v ${x} ${y} ${Math.sin(x / 3) * 2}`);
      for (let y = 0; y < 20; y++) for (let x = 0; x < 20; x++) {
        const a = y * 21 + x + 1;
        grid.push(`f ${a} ${a + 1} ${a + 22}`, `f ${a} ${a + 22} ${a + 21}`);
      }
      fs.writeFileSync(path.join(scratch, "grid.obj"), grid.join("\n") + "\n");
      const gridArgs = ["--fit", "40", "--faces", "50", "--instances", "grid.obj", "grid"];
      const simplified = h.runNative("shpimport", gridArgs, [{path: "grid.obj", data: fs.readFileSync(path.join(scratch, "grid.obj"))}]);
      const whole = h.runNative("shpimport", gridArgs.filter((a, i) => a !== "--faces" && gridArgs[i - 1] !== "--faces"),
                                [{path: "grid.obj", data: fs.readFileSync(path.join(scratch, "grid.obj"))}]);
      assert.notEqual(simplified.stderr, whole.stderr, "--faces 50 simplifies the grid");
      await page.$eval("#import-faces", (e) => { e.value = "50"; });
      await (await page.$("#pick-model")).uploadFile(path.join(scratch, "grid.obj"));
      await waitForOpened("grid");
      assert.equal(await page.$eval("#import-lines", (e) => e.textContent), simplified.stderr.replace(/\n$/, ""),
                   "the grid's summary lines");

      const busiest = await pageThreadBusiest(page);
      t.diagnostic(`the page's thread: ${busiest.how}: ${busiest.longest.toFixed(0)} ms`);
      await page.screenshot({path: path.join(h.artefactDir, `workshop-${h.browserName}.png`), fullPage: true});
      assert.deepEqual(page.problems, []);
      assert.ok(busiest.longest < 200,
                `the page's thread was never busy 200 ms at a time (${busiest.how}: ${busiest.longest.toFixed(0)} ms)`);
    } finally {
      await context.close();
      fs.rmSync(scratch, {recursive: true, force: true});
    }
  });
});

test("offline after one visit, the tools run; Cancel ends a long run and the next one runs", async () => {
  // A server of its own: its origin's service worker and cache are this test's.
  const own = await h.serve(h.siteDir);
  const visitor = await browser.newPage();
  let stopped = false;
  try {
    await visitor.goto(own.url);
    await h.waitFor(visitor, "the demo", () => document.getElementById("status").textContent.startsWith("A key"));
    await visitor.evaluate(() => navigator.serviceWorker.ready);
    await h.waitFor(visitor, "the tools' module kept", async () => {
      const keys = (await caches.keys()).filter((k) => k.startsWith("shpview-"));
      return keys.length === 1 && Boolean(await (await caches.open(keys[0])).match("shptools.wasm"));
    });
    await own.stop();
    stopped = true;
    await visitor.setOfflineMode(true);
    await visitor.reload();
    await h.waitFor(visitor, "the demo offline", () => document.getElementById("status").textContent.startsWith("A key"));
    const files = [house, {path: "photo.bmp", data: photo}];
    const offline = await h.runInPage(visitor, "shptex", ["--dither", "photo.bmp", "T.PCX"], files);
    const native = h.runNative("shptex", ["--dither", "photo.bmp", "T.PCX"], files);
    assert.equal(offline.exit, 0, offline.stderr);
    assert.ok(offline.files[0].data.equals(native.files[0].data), "the texture made offline is shptex's");

    // A clip far too long to wait for, cancelled from its progress line.
    await visitor.evaluate(() => {
      document.getElementById("save-panel").open = true;
      document.getElementById("clip-frames").value = "100000";
    });
    await visitor.click("#save-webp");
    await h.waitFor(visitor, "the recording's progress line", () => !document.getElementById("tool-status").hidden);
    assert.match(await visitor.$eval("#tool-line", (e) => e.textContent), /^Recording 100000 frames/);
    await visitor.click("#tool-cancel");
    await h.waitFor(visitor, "the progress line to go", () => document.getElementById("tool-status").hidden);
    const again = await h.runInPage(visitor, "shptex", ["--dither", "photo.bmp", "T.PCX"], files);
    assert.ok(again.files[0].data.equals(native.files[0].data), "a run after Cancel");
  } finally {
    await visitor.close();
    if (!stopped) await own.stop();
  }
});
