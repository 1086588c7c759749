// page.js — the page around the viewer: opening scenes (folder picker,
// drop, .zip, ?zip=NAME.zip), the buttons, progress and Cancel, the counts
// and error lines, and window.shpview for tests and scripts (docs/web.md).
// The viewer module runs in a Web Worker (worker.js), which draws on the
// canvas itself where the browser can hand it over (OffscreenCanvas);
// otherwise the page puts the rows it is sent on the canvas and sends the
// worker the time stamps of its animation frames.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const errorBox = $("error"), statusLine = $("status"), countsLine = $("counts"), cancelButton = $("cancel");
  let canvas = $("screen");

  let worker = null;
  let workerReady = null;   // resolves when the worker's module runs
  let nextId = 1;
  const pending = new Map();  // request id -> {ok, fail}
  let sceneOk = false;
  let shownScene = null;    // {source, name} of the scene on the canvas
  let opening = 0;          // the number of the open in progress, 0: none

  // ---- the worker ----

  const IGNORED_KEYS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "NumLock", "ScrollLock",
                                "Tab", "F11", "F12", "OS"]);

  // A tap on the picture is a key: it stops the animation, and the next
  // one, as Enter, starts it again.
  let running = false;
  function onTap(ev) {
    if (ev.pointerType !== "touch" && ev.pointerType !== "pen") return;
    ev.preventDefault();
    worker.postMessage({type: "key", enter: !running});
  }

  function onKey(ev) {
    if (IGNORED_KEYS.has(ev.key)) return;   // the browser keeps them
    ev.preventDefault();
    if (!ev.repeat) worker.postMessage({type: "key", enter: ev.key === "Enter"});
  }

  // A canvas is handed to one worker only: each worker gets a fresh one.
  function freshCanvas() {
    const fresh = canvas.cloneNode(false);
    canvas.replaceWith(fresh);
    canvas = fresh;
    canvas.addEventListener("keydown", onKey);
    canvas.addEventListener("pointerup", onTap);
    canvas.addEventListener("click", () => canvas.focus());
    fitCanvas();
  }

  function startWorker() {
    let offscreen = null, context = null;
    if (typeof canvas.transferControlToOffscreen === "function" && typeof OffscreenCanvas === "function") {
      offscreen = canvas.transferControlToOffscreen();
    } else {
      context = canvas.getContext("2d", {alpha: false});
    }
    const w = new Worker("worker.js");
    worker = w;
    workerReady = new Promise((ok, fail) => {
      w.onmessage = (ev) => {
        const m = ev.data;
        if (m.type === "ready") ok();
        else if (m.type === "failed") fail(new Error(m.message));
        else if (m.id !== undefined) answer(m);
        else if (m.type === "status") showStatus(m);
        else if (m.type === "progress") showProgress(m);
        else if (m.type === "rows") context.putImageData(new ImageData(new Uint8ClampedArray(m.rgba.buffer), 320, m.rows), 0, m.top);
      };
      w.onerror = (ev) => {
        ev.preventDefault();
        fail(new Error(ev.message));
        showError([ev.message || "The viewer stopped."]);
      };
    });
    workerReady.catch(() => {});
    w.postMessage({type: "init", canvas: offscreen}, offscreen ? [offscreen] : []);
    if (!offscreen) {
      const frame = (t) => {
        if (worker !== w) return;
        w.postMessage({type: "frame", t});
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    }
  }

  function answer(m) {
    const p = pending.get(m.id);
    if (!p) return;
    pending.delete(m.id);
    if (m.error === undefined) p.ok(m.result);
    else p.fail(Object.assign(new Error(m.error), {lines: m.lines}));
  }

  async function call(type, args = {}, transfer = []) {
    await workerReady;
    const id = nextId++;
    return new Promise((ok, fail) => {
      pending.set(id, {ok, fail});
      worker.postMessage({...args, type, id}, transfer);
    });
  }

  // ---- the tools' worker, started on the first run ----

  let tools = null;   // {worker, pending: id -> {ok, fail, onLine}}
  function toolsWorker() {
    if (tools) return tools;
    const w = new Worker("tools_worker.js");
    const mine = {worker: w, pending: new Map()};
    w.onmessage = (ev) => {
      const m = ev.data, p = mine.pending.get(m.id);
      if (!p) return;
      if (m.type === "line") {
        if (p.onLine) p.onLine(m.line);
        return;
      }
      mine.pending.delete(m.id);
      if (m.error === undefined) p.ok(m.result);
      else p.fail(new Error(m.error));
    };
    w.onerror = (ev) => {
      ev.preventDefault();
      stopTools(ev.message || "The tools' worker stopped.");
    };
    tools = mine;
    return mine;
  }

  // Ends the tools' worker with whatever it runs; the next run starts another.
  function stopTools(why) {
    if (!tools) return;
    const {worker: w, pending: p} = tools;
    tools = null;
    w.terminate();
    for (const call of p.values()) call.fail(new Error(why));
  }

  // The distinct buffers under the files' bytes: a message that lists them
  // hands them over instead of copying them (they are then unusable here).
  const buffersOf = (files) => Array.from(new Set(files.map((f) => f.data.buffer)));

  // A tool as its command line runs it (docs/web.md); onLine gets each line
  // it writes to standard error, as it writes it.  handOver: the files'
  // bytes go to the tools' worker rather than a copy of them (the panels',
  // which this page does not keep; a script's files stay its own).
  function runTool(program, args = [], files = [], onLine = null, handOver = false) {
    const t = toolsWorker();
    const id = nextId++;
    return new Promise((ok, fail) => {
      t.pending.set(id, {ok, fail, onLine});
      t.worker.postMessage({type: "run", id, program, args: Array.from(args, String), files},
                           handOver ? buffersOf(files) : []);
    });
  }

  // ---- scripting interface ----

  // Both wait for the worker's module, so a script may call them from the
  // page's first moment.
  const render = (files, start = 0, count = 1) => call("render", {files, start, count});
  const shown = () => call("shown");
  const run = (program, args = [], files = []) => runTool(program, args, files);

  startWorker();
  const ready = workerReady.then(() => undefined);
  window.shpview = {ready, render, shown, run};

  // ---- what the page shows ----

  function fitCanvas() {
    const stage = $("stage");
    const w = stage.clientWidth, h = stage.clientHeight;
    let s = Math.floor(Math.min(w / 320, h / 240));
    let cw = 320 * s, ch = 240 * s;
    if (s < 2) {   // smaller than 640x480 (a phone): the largest 4:3 that fits
      cw = Math.min(w, (h * 4) / 3);
      ch = (cw * 3) / 4;
    }
    canvas.style.width = cw + "px";
    canvas.style.height = ch + "px";
  }
  window.addEventListener("resize", fitCanvas);
  document.addEventListener("fullscreenchange", fitCanvas);

  function showError(lines) {
    sceneOk = false;
    running = false;
    canvas.hidden = true;
    errorBox.hidden = false;
    errorBox.textContent = lines.filter((l) => l).join("\n");
    countsLine.textContent = "\u00a0";
    statusLine.textContent = "Open another scene to go on.";
  }

  function showStatus(m) {
    if (m.exit !== 0) {
      showError(m.lines);
      return;
    }
    running = m.running;
    if (!opening) statusLine.textContent = m.running ? "A key or a tap stops the animation." : "Stopped. Enter or a tap starts it again from frame 0.";
  }

  const mb = (bytes) => (bytes / 1e6).toFixed(bytes < 1e7 ? 1 : 0);
  function showProgress(m) {
    if (!opening) return;
    let text = "Opening\u2026 " + mb(m.read) + " of " + mb(m.size) + " MB read";
    if (m.unpacked) text += ", " + mb(m.unpacked) + " MB unpacked";
    if (m.lines) text += ", " + m.lines.toLocaleString("en-US") + " lines loaded";
    statusLine.textContent = text + ".";
  }

  function showScene(name, counts) {
    sceneOk = true;
    running = true;
    errorBox.hidden = true;
    canvas.hidden = false;
    fitCanvas();
    countsLine.innerHTML = "";
    countsLine.append("vertices ", span("vertices", counts[0]), "   faces ", span("faces", counts[1]));
    statusLine.textContent = "A key or a tap stops the animation.";
    document.title = name + " \u2014 shpview";
    canvas.focus();
  }

  function span(id, value) {
    const s = document.createElement("span");
    s.id = id;
    s.textContent = String(value);
    return s;
  }

  // source: {zip: Blob} | {url} | {folder: [{file: File, path}]}.  Refusals
  // and stops show their lines; the scene shown before stays the one that
  // Restart and Cancel go back to.
  async function openScene(source, name) {
    const mine = ++opening;
    statusLine.textContent = "Opening\u2026";
    cancelButton.hidden = false;
    try {
      const r = await call("open", {...source, name});
      if (mine !== opening) return;
      opening = 0;
      if (r.exit === 0) {
        shownScene = {source, name};
        showScene(name, r.counts);
      }
      sceneName = name;
      sceneOpened();
      keepSite();
    } catch (e) {
      if (mine !== opening) return;
      opening = 0;
      showError(e.lines || [e.message || String(e)]);
      keepSite();
    } finally {
      if (mine === opening || !opening) cancelButton.hidden = true;
    }
  }

  // Cancel: the worker goes, with whatever it was doing; a new one shows
  // the scene shown before.
  cancelButton.addEventListener("click", () => {
    if (!opening) return;
    opening = 0;
    cancelButton.hidden = true;
    worker.terminate();
    for (const p of pending.values()) p.fail(new Error("cancelled"));
    pending.clear();
    freshCanvas();
    startWorker();
    if (shownScene) openScene(shownScene.source, shownScene.name);
    else showError(["Cancelled."]);
  });

  $("pick-folder").addEventListener("change", (ev) => {
    const picked = Array.from(ev.target.files);
    ev.target.value = "";
    if (!picked.length) return;
    const top = (picked[0].webkitRelativePath || picked[0].name).split("/")[0];
    openScene({folder: picked.map((file) => ({file, path: file.webkitRelativePath || file.name}))}, top);
  });

  $("pick-zip").addEventListener("change", (ev) => {
    const file = ev.target.files[0];
    ev.target.value = "";
    if (file) openScene({zip: file}, file.name);
  });

  // Dropped folders are walked without recursion.
  async function dropped(items) {
    const queue = [], list = [];
    for (const item of items) {
      const entry = item.webkitGetAsEntry && item.webkitGetAsEntry();
      if (entry) queue.push(entry);
    }
    if (queue.length === 1 && queue[0].isFile && /\.zip$/i.test(queue[0].name)) {
      const file = await new Promise((ok, fail) => queue[0].file(ok, fail));
      return openScene({zip: file}, file.name);
    }
    const name = queue.length === 1 ? queue[0].name : "the dropped files";
    while (queue.length) {
      const entry = queue.shift();
      if (entry.isFile) {
        const file = await new Promise((ok, fail) => entry.file(ok, fail));
        list.push({file, path: entry.fullPath.replace(/^\//, "")});
      } else if (entry.isDirectory) {
        const reader = entry.createReader();
        for (;;) {
          const batch = await new Promise((ok, fail) => reader.readEntries(ok, fail));
          if (!batch.length) break;
          queue.push(...batch);
        }
      }
    }
    return openScene({folder: list}, name);
  }

  document.addEventListener("dragover", (ev) => {
    ev.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (ev) => {
    ev.preventDefault();
    document.body.classList.remove("dragging");
    const items = Array.from(ev.dataTransfer.items || []);
    dropped(items).catch((e) => showError([e.message || String(e)]));
  });

  $("restart").addEventListener("click", async () => {
    if (!shownScene || opening) return;
    const r = await call("restart");
    if (r.exit === 0) showScene(shownScene.name, r.counts);
  });
  $("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else $("stage").requestFullscreen().catch(() => {});
    canvas.focus();
  });
  $("save").addEventListener("click", async () => {
    if (!sceneOk) return;
    const {frame, rgba} = await call("screenshot");
    const big = document.createElement("canvas");
    big.width = 960;
    big.height = 720;
    big.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), 960, 720), 0, 0);
    big.toBlob((blob) => {
      const a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = "shpview-" + String(frame).padStart(5, "0") + ".png";
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    }, "image/png");
  });
  canvas.addEventListener("keydown", onKey);
  canvas.addEventListener("pointerup", onTap);
  canvas.addEventListener("click", () => canvas.focus());

  // ---- the workshop: the tools on the open scene ----

  const decoder = new TextDecoder();
  const pathText = (p) => (typeof p === "string" ? p : decoder.decode(p));
  const sameName = (a, b) => a.replace(/\\/g, "/").toLowerCase() === b.replace(/\\/g, "/").toLowerCase();
  let sceneName = "scene";
  let keepSite = () => {};   // registers the service worker (below)
  const sceneFiles = () => call("files");
  const toolStatus = $("tool-status"), toolLine = $("tool-line");

  // A tool's run with its progress line (its standard error as it comes)
  // and Cancel; a refusal or a cancel resolves to null, its line shown.
  // The files' bytes are handed over: the caller does not use them again.
  let toolRuns = 0;
  async function withProgress(what, program, args, files, linesBox) {
    toolRuns++;
    toolStatus.hidden = false;
    toolLine.textContent = what + "\u2026";
    try {
      return await runTool(program, args, files, (line) => { toolLine.textContent = what + "\u2026 " + line; }, true);
    } catch (e) {
      if (linesBox) linesBox.textContent = e.message;
      return null;
    } finally {
      if (--toolRuns === 0) toolStatus.hidden = true;
    }
  }
  $("tool-cancel").addEventListener("click", () => stopTools("Cancelled."));

  function download(bytes, name, type) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(new Blob([bytes], {type}));
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }
  const stem = () => sceneName.replace(/\.zip$/i, "").replace(/[^A-Za-z0-9_.-]+/g, "_") || "scene";

  // The scene's palette picture: GRAPHICS\HOUSE.PCX in any letter case.
  const paletteOf = (files) => files.find((f) => sameName(pathText(f.path), "GRAPHICS/HOUSE.PCX"));

  // Opens files as the page's scene (after an import or a texture change).
  const openFiles = (files, name) => openScene({files}, name);

  // ---- Check ----

  const checkPanel = $("check-panel");
  async function check() {
    if (!checkPanel.open) return;
    const r = await withProgress("Checking", "shpcheck", [], await sceneFiles(), $("check-lines"));
    if (!r) return;
    const lines = (r.stdout + r.stderr).split("\n").filter((l) => l);
    const findings = r.stdout.split("\n").filter((l) => /^[^ ].*:\d+: /.test(l)).length;
    $("check-counts").textContent = (findings ? findings + (findings === 1 ? " finding" : " findings") : "No findings") +
      (r.exit ? " \u2014 exit " + r.exit : "") + ".";
    $("check-lines").textContent = lines.join("\n");
  }
  checkPanel.addEventListener("toggle", check);
  function sceneOpened() {
    check();
    listTextures();
  }

  // ---- Open a model ----

  const MODEL = /\.(glb|gltf|obj)$/i;
  async function importModel(files) {
    files = files.filter((f) => !/\/$/.test(pathText(f.path)));
    const models = files.filter((f) => MODEL.test(pathText(f.path)));
    const box = $("import-lines");
    if (!models.length) {
      box.textContent = "No .glb, .gltf or .obj among the files.";
      return;
    }
    const depth = (f) => pathText(f.path).split("/").length;
    const model = models.sort((a, b) => depth(a) - depth(b))[0];
    const args = [];
    const given = files.slice();
    if ($("import-palette").value === "scene") {
      const palette = paletteOf(await sceneFiles());
      if (!palette) {
        box.textContent = "The open scene has no GRAPHICS\\HOUSE.PCX to take the palette from.";
        return;
      }
      given.push({path: "scene-palette.pcx", data: palette.data});
      args.push("--palette", "scene-palette.pcx");
    }
    args.push("--fit", String($("import-fit").value || 60));
    if ($("import-frame").value !== "") args.push("--frame", String($("import-frame").value));
    if ($("import-faces").value !== "") args.push("--faces", String($("import-faces").value));
    if ($("import-instances").checked) args.push("--instances");
    // The scene's folder is named after the model, beside its files.
    const name = pathText(model.path).split("/").pop().replace(MODEL, "");
    let out = name.replace(/[^A-Za-z0-9_.-]+/g, "_") || "scene";
    while (given.some((f) => pathText(f.path).toLowerCase().startsWith(out.toLowerCase() + "/"))) out += "-scene";
    args.push(pathText(model.path), out);
    const r = await withProgress("Importing " + pathText(model.path), "shpimport", args, given, box);
    if (!r) return;
    box.textContent = r.stderr.replace(/\n$/, "");
    if (r.exit !== 0) return;
    const scene = r.files.filter((f) => pathText(f.path).startsWith(out + "/"))
      .map((f) => ({path: pathText(f.path).slice(out.length + 1), data: f.data}));
    await openFiles(scene, name);
  }
  async function importPicked(list, relative) {
    const files = [];
    for (const file of list) {
      if (/\.zip$/i.test(file.name) && list.length === 1) {
        const t = toolsWorker(), id = nextId++;
        const unpacked = await new Promise((ok, fail) => {
          t.pending.set(id, {ok, fail});
          t.worker.postMessage({type: "unzip", id, blob: file, budget: 512 * 1048576});
        }).catch((e) => { $("import-lines").textContent = file.name + ": " + e.message; return null; });
        if (!unpacked) return;
        files.push(...unpacked);
      } else {
        files.push({path: relative ? file.webkitRelativePath || file.name : file.name,
                    data: new Uint8Array(await file.arrayBuffer())});
      }
    }
    await importModel(files);
  }
  $("pick-model").addEventListener("change", (ev) => {
    const list = Array.from(ev.target.files);
    ev.target.value = "";
    if (list.length) importPicked(list, false);
  });
  $("pick-model-folder").addEventListener("change", (ev) => {
    const list = Array.from(ev.target.files);
    ev.target.value = "";
    if (list.length) importPicked(list, true);
  });

  // ---- Textures ----

  // A PCX of 8 bits in one plane (as shptex writes it) on a canvas, in its
  // own palette (components 0..255 in the file).
  function showPcx(canvasEl, bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const w = view.getUint16(8, true) - view.getUint16(4, true) + 1;
    const h = view.getUint16(10, true) - view.getUint16(6, true) + 1;
    const line = view.getUint16(66, true);
    const pal = bytes.subarray(bytes.length - 768);
    const rgba = new Uint8ClampedArray(w * h * 4);
    let at = 128;
    for (let y = 0; y < h; y++) {
      let x = 0;
      while (x < line && at < bytes.length - 769) {
        let b = bytes[at++], n = 1;
        if ((b & 0xc0) === 0xc0) {
          n = b & 0x3f;
          b = bytes[at++];
        }
        for (; n > 0 && x < line; n--, x++) {
          if (x >= w) continue;
          const o = (y * w + x) * 4;
          rgba[o] = pal[b * 3];
          rgba[o + 1] = pal[b * 3 + 1];
          rgba[o + 2] = pal[b * 3 + 2];
          rgba[o + 3] = b === 0 ? 0 : 255;
        }
      }
    }
    canvasEl.width = w;
    canvasEl.height = h;
    canvasEl.getContext("2d").putImageData(new ImageData(rgba, w, h), 0, 0);
  }

  let converted = null;   // the last PCX made, and its picture
  let picked = null;      // the picture chosen: {file, name}
  async function listTextures() {
    const select = $("texture-replace");
    if (!$("texture-panel").open) return;
    const names = (await sceneFiles()).map((f) => pathText(f.path)).filter((n) => /\.pcx$/i.test(n) &&
      !sameName(n, "GRAPHICS/HOUSE.PCX")).sort();
    select.replaceChildren(...names.map((n) => Object.assign(document.createElement("option"), {value: n, textContent: n})));
  }
  $("texture-panel").addEventListener("toggle", listTextures);
  async function convert() {
    if (!picked) return;
    const box = $("texture-lines");
    const palette = paletteOf(await sceneFiles());
    if (!palette) {
      box.textContent = "The open scene has no GRAPHICS\\HOUSE.PCX: its palette is the one to convert into.";
      return;
    }
    const ext = (picked.name.match(/\.[A-Za-z0-9]+$/) || [".png"])[0];
    const args = ["--palette", "palette.pcx"];
    if ($("texture-dither").checked) args.push("--dither");
    const size = $("texture-size").value.trim();
    if (size) args.push("--size", size);
    args.push("picture" + ext, "OUT.PCX");
    const r = await withProgress("Converting " + picked.name, "shptex", args,
      [{path: "palette.pcx", data: palette.data}, {path: "picture" + ext, data: new Uint8Array(await picked.file.arrayBuffer())}], box);
    if (!r) return;
    box.textContent = (r.stdout + r.stderr).replace(/\n$/, "");
    const out = r.files.find((f) => f.path === "OUT.PCX");
    converted = r.exit === 0 && out ? out.data : null;
    $("texture-pair").hidden = false;
    $("texture-put").hidden = !converted;
    if (converted) showPcx($("texture-result"), converted);
  }
  $("pick-picture").addEventListener("change", (ev) => {
    const file = ev.target.files[0];
    ev.target.value = "";
    if (!file) return;
    picked = {file, name: file.name};
    const img = $("texture-picture");
    if (img.src) URL.revokeObjectURL(img.src);
    img.src = URL.createObjectURL(file);
    convert();
  });
  $("texture-dither").addEventListener("change", convert);
  $("texture-size").addEventListener("change", convert);
  $("texture-apply").addEventListener("click", async () => {
    if (!converted) return;
    const where = document.querySelector("input[name=texture-where]:checked").value;
    const target = (where === "replace" ? $("texture-replace").value : $("texture-name").value).trim();
    if (!target) return;
    const files = (await sceneFiles()).filter((f) => !sameName(pathText(f.path), target));
    files.push({path: target.replace(/\\/g, "/"), data: converted.slice()});
    await openFiles(files, sceneName);
  });

  // ---- Save ----

  $("save-zip").addEventListener("click", async () => {
    const t = toolsWorker(), id = nextId++;
    const files = await sceneFiles();
    const bytes = await new Promise((ok, fail) => {
      t.pending.set(id, {ok, fail});
      t.worker.postMessage({type: "zip", id, files}, buffersOf(files));
    }).catch(() => null);
    if (bytes) download(bytes, stem() + ".zip", "application/zip");
  });
  $("save-glb").addEventListener("click", async () => {
    const r = await withProgress("Exporting", "shpexport", ["scene.glb"], await sceneFiles(), statusLine);
    if (r && r.exit === 0) download(r.files.find((f) => f.path === "scene.glb").data, stem() + ".glb", "model/gltf-binary");
    else if (r) statusLine.textContent = r.stderr.trim();
  });
  $("save-webp").addEventListener("click", async () => {
    const frames = String(Math.max(1, Number($("clip-frames").value) || 140));
    const r = await withProgress("Recording " + frames + " frames", "shprender", ["--video", "clip.webp", "--frames", frames],
                                 await sceneFiles(), statusLine);
    if (r && r.exit === 0) download(r.files.find((f) => f.path === "clip.webp").data, stem() + ".webp", "image/webp");
    else if (r) statusLine.textContent = (r.stdout + r.stderr).trim();
  });

  // A lossy clip where the browser can encode one (its MediaRecorder, as
  // WebM or MP4): the frames of render (the scene from frame 0, as
  // shprender runs it) at 960x720 with the 4:3 correction, recorded in real
  // time at 70 frames a second.
  const canRecord = typeof MediaRecorder === "function" && HTMLCanvasElement.prototype.captureStream;
  const recordable = (types) => (canRecord && types.find((t) => MediaRecorder.isTypeSupported(t))) || null;
  const clipTypes = [
    {button: "save-video", ext: ".webm", type: recordable(["video/webm;codecs=vp8", "video/webm;codecs=vp9", "video/webm"])},
    {button: "save-mp4", ext: ".mp4", type: recordable(["video/mp4;codecs=avc1", "video/mp4"])},
  ];
  for (const clip of clipTypes) {
    $(clip.button).hidden = !clip.type;
    $(clip.button).addEventListener("click", () => recordClip(clip.type, clip.ext));
  }
  async function recordClip(videoType, ext) {
    const count = Math.min(2100, Math.max(1, Number($("clip-frames").value) || 140));   // at most 30 s
    toolStatus.hidden = false;
    toolLine.textContent = "Rendering " + count + " frames…";
    try {
      const files = await sceneFiles();
      const r = await call("render", {files, start: 0, count}, buffersOf(files));
      if (r.exit !== 0) {
        statusLine.textContent = r.line;
        return;
      }
      const colours = new Uint8Array(256 * 4);
      for (let i = 0; i < 256; i++) {
        for (let c = 0; c < 3; c++) colours[i * 4 + c] = (r.palette[i * 3 + c] << 2) | (r.palette[i * 3 + c] >> 4);
        colours[i * 4 + 3] = 255;
      }
      const small = new OffscreenCanvas(320, 200), sg = small.getContext("2d");
      const big = document.createElement("canvas");
      big.width = 960;
      big.height = 720;
      const bg = big.getContext("2d");
      bg.imageSmoothingEnabled = false;
      // A frame is taken when it is drawn: the track asks for it, or in
      // Firefox the stream.
      const stream = big.captureStream(0), track = stream.getVideoTracks()[0];
      const requestFrame = typeof track.requestFrame === "function" ? () => track.requestFrame() : () => stream.requestFrame();
      const recorder = new MediaRecorder(stream, {mimeType: videoType});
      const chunks = [];
      recorder.ondataavailable = (e) => chunks.push(e.data);
      const done = new Promise((ok) => { recorder.onstop = ok; });
      const image = new ImageData(320, 200), rgba = new Uint32Array(image.data.buffer), table = new Uint32Array(colours.buffer);
      const draw = (k) => {
        const f = r.frames[k];
        for (let i = 0; i < 64000; i++) rgba[i] = table[f[i]];
        sg.putImageData(image, 0, 0);
        bg.drawImage(small, 0, 0, 960, 720);
        requestFrame();
      };
      // The stream has its first frame before the recorder starts, and gets
      // it again once it runs.
      draw(0);
      recorder.start();
      await new Promise((ok) => {
        let start = -1;
        const tick = (t) => {
          if (start < 0) start = t;
          const k = Math.floor(((t - start) * 70) / 1000);
          if (k >= count) return ok();
          toolLine.textContent = "Recording frame " + (k + 1) + " of " + count + " (lossy)…";
          draw(k);
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      });
      recorder.stop();
      await done;
      download(new Blob(chunks, {type: videoType}), stem() + ext, videoType.split(";")[0]);
    } finally {
      if (toolRuns === 0) toolStatus.hidden = true;
    }
  }

  // ---- the first scene: ?zip=NAME.zip (same origin) or the demo ----

  const asked = new URLSearchParams(location.search).get("zip");
  const url = new URL(asked || "demo.zip", location.href);
  if (url.origin !== location.origin) showError([asked + ": only archives of this site can be opened by address."]);
  else openScene({url: url.href}, asked ? url.pathname.split("/").pop() : "demo");
  workerReady.catch((e) => showError([e.message]));
  fitCanvas();

  // The site kept for visits without a network (sw.js), once the page runs.
  // It keeps the tools' module too (most of the site's bytes), so it starts
  // once the first scene has opened, not beside it.
  let keeping = false;
  keepSite = () => {
    if (keeping || !("serviceWorker" in navigator)) return;
    keeping = true;
    const register = () => navigator.serviceWorker.register("sw.js").catch(() => {});
    if (document.readyState === "complete") register();
    else addEventListener("load", register);
  };
})();
