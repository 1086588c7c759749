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

  // A tool as its command line runs it (docs/web.md); onLine gets each line
  // it writes to standard error, as it writes it.
  function runTool(program, args = [], files = [], onLine = null) {
    const t = toolsWorker();
    const id = nextId++;
    return new Promise((ok, fail) => {
      t.pending.set(id, {ok, fail, onLine});
      t.worker.postMessage({type: "run", id, program, args: Array.from(args, String), files});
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
    } catch (e) {
      if (mine !== opening) return;
      opening = 0;
      showError(e.lines || [e.message || String(e)]);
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

  // ---- the first scene: ?zip=NAME.zip (same origin) or the demo ----

  const asked = new URLSearchParams(location.search).get("zip");
  const url = new URL(asked || "demo.zip", location.href);
  if (url.origin !== location.origin) showError([asked + ": only archives of this site can be opened by address."]);
  else openScene({url: url.href}, asked ? url.pathname.split("/").pop() : "demo");
  workerReady.catch((e) => showError([e.message]));
  fitCanvas();

  // The site kept for visits without a network (sw.js), once the page runs.
  if ("serviceWorker" in navigator)
    addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
})();
