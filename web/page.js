// page.js — the page around the viewer module: opening scenes (folder
// picker, drop, .zip, ?zip=NAME.zip), the buttons, the counts and error
// lines, and window.shpview for tests and scripts (docs/web.md).
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $("screen"), errorBox = $("error"), statusLine = $("status"), countsLine = $("counts");
  const encoder = new TextEncoder();
  const LIVE = 0, RENDER = 1;

  let M = null;            // the module, once ready
  let errLines = [];       // what the module wrote to standard error since the last run
  let sceneOk = false;
  let sceneName = "";      // what the page's scene was opened from

  const ready = createShpview({
    print: () => {},
    printErr: (line) => errLines.push(line),
    onStatus: (running, exit) => showStatus(running, exit),
  }).then((module) => {
    M = module;
    M._shpview_init();
    return undefined;
  });

  // ---- files into the module ----

  const pathBytes = (path) => (typeof path === "string" ? encoder.encode(path) : path);

  function copyIn(bytes) {
    const at = M._malloc(Math.max(bytes.length, 1));
    if (!at) throw new Error("out of memory");
    M.HEAPU8.set(bytes, at);
    return at;
  }

  function putFiles(folder, files) {
    M._shpview_clear(folder);
    for (const f of files) {
      const path = pathBytes(f.path);
      const p = copyIn(path), d = copyIn(f.data);
      const rc = M._shpview_put_file(folder, p, path.length, d, f.data.length);
      M._free(p);
      M._free(d);
      if (rc !== 0) throw new Error(new TextDecoder().decode(path) + ": cannot be stored (a name that leaves the scene folder or names nothing)");
    }
  }

  const lastLine = () => M.UTF8ToString(M._shpview_line());

  // ---- scripting interface ----

  async function render(files, start = 0, count = 1) {
    await ready;
    errLines = [];
    putFiles(RENDER, files);
    M.collected = [];
    const exit = M._shpview_render(start, count);
    const frames = M.collected;
    M.collected = [];
    M._shpview_clear(RENDER);
    if (exit !== 0) return {exit, line: lastLine()};
    const palette = M.HEAPU8.slice(M._shpview_render_palette(), M._shpview_render_palette() + 768);
    const counts = Array.from(new Int32Array(M.HEAPU8.buffer, M._shpview_render_counts(), 2));
    return {exit: 0, frames, palette, counts};
  }

  // Resolves once the module runs (as render does), so a script may ask
  // from the page's first moment.
  async function shown() {
    await ready;
    const at = M._shpview_shown_indices();
    return {frame: M._shpview_shown_frame(), indices: M.HEAPU8.slice(at, at + 64000)};
  }

  window.shpview = {ready, render, shown};

  // ---- what the page shows ----

  function fitCanvas() {
    const stage = $("stage");
    const w = stage.clientWidth, h = stage.clientHeight;
    let s = Math.floor(Math.min(w / 320, h / 240));
    let cw = 320 * s, ch = 240 * s;
    if (s < 1) {   // smaller than 320x240: the largest 4:3 that fits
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
    canvas.hidden = true;
    errorBox.hidden = false;
    errorBox.textContent = lines.filter((l) => l).join("\n");
    countsLine.textContent = "\u00a0";
    statusLine.textContent = "Open another scene to go on.";
  }

  function showStatus(running, exit) {
    if (exit !== 0) {
      showError([lastLine(), M.UTF8ToString(M._shpview_detail()), ...errLines]);
      return;
    }
    statusLine.textContent = running ? "A key stops the animation." : "Stopped. Enter starts it again from frame 0.";
  }

  function showScene(name) {
    sceneName = name;
    errLines = [];
    const exit = M._shpview_open();
    if (exit !== 0) return;   // showStatus has shown the error
    sceneOk = true;
    errorBox.hidden = true;
    canvas.hidden = false;
    fitCanvas();
    const counts = new Int32Array(M.HEAPU8.buffer, M._shpview_counts(), 2);
    countsLine.innerHTML = "";
    countsLine.append("vertices ", span("vertices", counts[0]), "   faces ", span("faces", counts[1]));
    document.title = name + " \u2014 shpview";
    canvas.focus();
  }

  function span(id, value) {
    const s = document.createElement("span");
    s.id = id;
    s.textContent = String(value);
    return s;
  }

  // files: [{path (string or bytes, "/" between folders), data}].  The scene
  // folder is the one that holds the shallowest SCENE.SHP (any case).
  function openFiles(files, name) {
    let root = null;
    for (const f of files) {
      const p = pathBytes(f.path);
      let slash = p.lastIndexOf(0x2f), depth = 0;
      const last = new TextDecoder().decode(p.subarray(slash + 1)).toLowerCase();
      for (const b of p) if (b === 0x2f) depth++;
      if (last === "scene.shp" && (!root || depth < root.depth)) root = {prefix: p.subarray(0, slash + 1), depth};
    }
    if (!root) {
      showError(["No SCENE.SHP in " + name + "."]);
      return;
    }
    const inside = [];
    for (const f of files) {
      const p = pathBytes(f.path);
      if (p.length > root.prefix.length && root.prefix.every((b, i) => p[i] === b))
        inside.push({path: p.subarray(root.prefix.length), data: f.data});
    }
    putFiles(LIVE, inside);
    showScene(name);
  }

  const budget = () => M._shpview_memory_budget();

  function tooLarge(total) {
    return "The files come to " + Math.ceil(total / 1048576) + " MiB, more than the " +
           Math.floor(budget() / 1048576) + " MiB the viewer may use.";
  }

  async function openZip(bytes, name) {
    try {
      openFiles(await ShpZip.unzip(bytes, budget()), name);
    } catch (e) {
      showError([name + ": " + (e && e.message ? e.message : String(e))]);
    }
  }

  // [{file: File, path}] read into memory, then opened.
  async function openFileList(list, name) {
    let total = 0;
    for (const f of list) total += f.file.size;
    if (total > budget()) {
      showError([tooLarge(total)]);
      return;
    }
    const files = [];
    for (const f of list) files.push({path: f.path, data: new Uint8Array(await f.file.arrayBuffer())});
    openFiles(files, name);
  }

  async function guarded(work) {
    try {
      await ready;
      statusLine.textContent = "Opening…";
      await work();
    } catch (e) {
      showError([String(e && e.message ? e.message : e)]);
    }
  }

  $("pick-folder").addEventListener("change", (ev) => {
    const picked = Array.from(ev.target.files);
    ev.target.value = "";
    if (!picked.length) return;
    const top = (picked[0].webkitRelativePath || picked[0].name).split("/")[0];
    guarded(() => openFileList(picked.map((file) => ({file, path: file.webkitRelativePath || file.name})), top));
  });

  $("pick-zip").addEventListener("change", (ev) => {
    const file = ev.target.files[0];
    ev.target.value = "";
    if (file) guarded(async () => openZip(new Uint8Array(await file.arrayBuffer()), file.name));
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
      return openZip(new Uint8Array(await file.arrayBuffer()), file.name);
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
    return openFileList(list, name);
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
    guarded(() => dropped(items));
  });

  $("restart").addEventListener("click", () => {
    if (!M) return;
    if (sceneName) showScene(sceneName);
  });
  $("fullscreen").addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else $("stage").requestFullscreen().catch(() => {});
    canvas.focus();
  });
  $("save").addEventListener("click", () => {
    if (!M || !sceneOk) return;
    const big = document.createElement("canvas");
    big.width = 960;
    big.height = 720;
    const at = M._shpview_screenshot();
    const pixels = new Uint8ClampedArray(M.HEAPU8.buffer.slice(at, at + 960 * 720 * 4));
    big.getContext("2d").putImageData(new ImageData(pixels, 960, 720), 0, 0);
    big.toBlob((blob) => {
      const a = document.createElement("a");
      a.href = URL.createObjectURL(blob);
      a.download = "shpview-" + String(M._shpview_shown_frame()).padStart(5, "0") + ".png";
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 10000);
    }, "image/png");
  });
  canvas.addEventListener("click", () => canvas.focus());

  // ---- the first scene: ?zip=NAME.zip (same origin) or the demo ----

  guarded(async () => {
    const asked = new URLSearchParams(location.search).get("zip");
    const url = new URL(asked || "demo.zip", location.href);
    const name = asked ? url.pathname.split("/").pop() : "demo";
    if (url.origin !== location.origin) throw new Error(asked + ": only archives of this site can be opened by address.");
    const response = await fetch(url);
    if (!response.ok) throw new Error(url.pathname.split("/").pop() + ": " + response.status + " " + response.statusText);
    await openZip(new Uint8Array(await response.arrayBuffer()), name);
  });
  fitCanvas();
})();
