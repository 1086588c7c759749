// worker.js — the page's Web Worker.  The viewer module runs here, and
// with it all the heavy work: reading the files a visitor opens, unpacking
// archives, storing the files in the module's file system, loading the
// scene and running its frames.  The page's own thread (page.js) only runs
// the page.
//
// From the page: {type: "init", canvas (an OffscreenCanvas, or null: the
// page draws the rows it is sent and sends its animation frames' time
// stamps as {type: "frame", t})}, {type: "key", enter}, and requests
// {id, type, ...} answered by {id, result} or {id, error, lines}:
//   open {name, zip (a Blob) | url | folder ([{file, path}]) | files ([{path, data}])} -> {exit, counts}
//   files -> the files of the page's scene, [{path, data}]
//   restart -> {exit, counts};  render {files, start, count} -> render's result
//   shown -> {frame, indices};  screenshot -> {frame, rgba (960x720)}
// To the page: {type: "ready"} or {type: "failed", message}; {type:
// "status", running, exit, lines}; {type: "progress", read, size, unpacked,
// lines (read by the scene's load so far)};
// {type: "rows", rgba, top, rows} without an OffscreenCanvas.
"use strict";
importScripts("zip.js", "shpview.js");

const LIVE = 0, RENDER = 1;
const FOLDERS = ["/scenes/live", "/scenes/render"];
const encoder = new TextEncoder(), decoder = new TextDecoder();
let M = null;
let errLines = [];   // what the module wrote to standard error since the last run

const post = (message, transfer = []) => self.postMessage(message, transfer);

// The lines the native programs print for the last stop, on both streams.
const stopLines = () =>
  [M.UTF8ToString(M._shpview_line()), M.UTF8ToString(M._shpview_detail()), ...errLines].filter((l) => l);

// A request that cannot be done, with the lines the page shows for it.
class Refusal extends Error {
  constructor(...lines) {
    super(lines.join("\n"));
    this.lines = lines;
  }
}

// ---- frames from the page's animation frames, where the worker has none ----

let frameCallbacks = [];
function pageFrames() {
  self.requestAnimationFrame = (callback) => frameCallbacks.push(callback);
  self.cancelAnimationFrame = () => {};
}
function pageFrame(t) {
  const now = frameCallbacks;
  frameCallbacks = [];
  for (const callback of now) callback(t);
}

function start(canvas) {
  if (!canvas) pageFrames();
  return createShpview({
    print: () => {},
    printErr: (line) => errLines.push(line),
    offscreenCanvas: canvas || undefined,
    onRows: (rgba, top, rows) => post({type: "rows", rgba, top, rows}, [rgba.buffer]),
    onLines: (lines) => {
      const first = !progress.lines;   // told at once: the load has begun
      progress.lines = lines;
      tellProgress(first);
    },
    onStatus: (running, exit) => post({type: "status", running, exit, lines: exit ? stopLines() : []}),
  }).then((module) => {
    M = module;
    M._shpview_init();
  });
}

// ---- files into the module ----

const pathBytes = (path) => (typeof path === "string" ? encoder.encode(path) : path);
const budget = () => M._shpview_memory_budget();
const mib = (bytes) => Math.ceil(bytes / 1048576);

// Each file goes into the file system as it is (not copied).
function store(folder, files) {
  M._shpview_clear(folder);
  for (const f of files) {
    const path = pathBytes(f.path);
    const why = M.storeFile(FOLDERS[folder], path, f.data);
    if (why) throw new Refusal(decoder.decode(path) + ": cannot be stored: " + why + ".");
  }
}

// The files of the scene folder: the one that holds the shallowest
// SCENE.SHP (any case), with paths relative to it.
function sceneFiles(files, name) {
  let root = null;
  for (const f of files) {
    const p = pathBytes(f.path);
    const slash = p.lastIndexOf(0x2f);
    const last = decoder.decode(p.subarray(slash + 1)).toLowerCase();
    let depth = 0;
    for (const b of p) if (b === 0x2f) depth++;
    if (last === "scene.shp" && (!root || depth < root.depth)) root = {prefix: p.subarray(0, slash + 1), depth};
  }
  if (!root) throw new Refusal("No SCENE.SHP in " + name + ".");
  const inside = [];
  for (const f of files) {
    const p = pathBytes(f.path);
    if (p.length > root.prefix.length && root.prefix.every((b, i) => p[i] === b))
      inside.push({path: p.subarray(root.prefix.length), data: f.data});
  }
  return inside;
}

// The bytes of a Blob (a File), read in the stream's pieces with progress.
// At most ten a second, so that the page's thread stays free.
const progress = {read: 0, size: 0, unpacked: 0, lines: 0, last: 0};
function tellProgress(force) {
  const now = performance.now();
  if (!force && now - progress.last < 100) return;
  progress.last = now;
  post({type: "progress", read: progress.read, size: progress.size, unpacked: progress.unpacked, lines: progress.lines});
}
async function readBlob(blob) {
  const out = new Uint8Array(blob.size);
  const reader = blob.stream().getReader();
  let filled = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    if (filled + value.length > out.length) throw new Refusal("a file changed while it was read.");
    out.set(value, filled);
    filled += value.length;
    progress.read += value.length;
    tellProgress(false);
  }
  return filled === out.length ? out : out.subarray(0, filled);
}

let liveFiles = [];   // the files of the page's scene, as stored

async function open({name, zip, url, folder, files: given, download}) {
  errLines = [];
  Object.assign(progress, {read: 0, size: 0, unpacked: 0, lines: 0, last: 0});
  if (url) {
    const response = await download;
    if (!response.ok) throw new Refusal(url.split("/").pop() + ": " + response.status + " " + response.statusText);
    zip = await response.blob();
  }
  let files;
  if (given) {
    files = given;
  } else if (zip) {
    progress.size = zip.size;
    tellProgress(true);
    const bytes = await readBlob(zip);
    try {
      files = await ShpZip.unzip(bytes, budget(), (unpacked) => {
        progress.unpacked = unpacked;
        tellProgress(false);
      });
    } catch (e) {
      throw e instanceof ShpZip.ZipError ? new Refusal(name + ": " + e.message) : e;
    }
  } else {
    for (const f of folder) progress.size += f.file.size;
    if (progress.size > budget())
      throw new Refusal("The files come to " + mib(progress.size) + " MiB, more than the " +
                        Math.floor(budget() / 1048576) + " MiB the viewer may use.");
    tellProgress(true);
    files = [];
    for (const f of folder) files.push({path: f.path, data: await readBlob(f.file)});
  }
  tellProgress(true);
  const inside = sceneFiles(files, name);
  store(LIVE, inside);
  liveFiles = inside;
  return restart();
}

function restart() {
  errLines = [];
  const exit = M._shpview_open();
  return {exit, counts: exit ? null : Array.from(new Int32Array(M.HEAPU8.buffer, M._shpview_counts(), 2))};
}

function render({files, start, count}) {
  errLines = [];
  try {
    store(RENDER, files);
  } catch (e) {
    M._shpview_clear(RENDER);
    throw e;
  }
  M.collected = [];
  const exit = M._shpview_render(start, count);
  const frames = M.collected;
  M.collected = [];
  M._shpview_clear(RENDER);
  if (exit !== 0) return {result: {exit, line: M.UTF8ToString(M._shpview_line())}};
  const at = M._shpview_render_palette();
  const palette = M.HEAPU8.slice(at, at + 768);
  const counts = Array.from(new Int32Array(M.HEAPU8.buffer, M._shpview_render_counts(), 2));
  return {result: {exit: 0, frames, palette, counts}, transfer: [...frames.map((f) => f.buffer), palette.buffer]};
}

function shown() {
  const at = M._shpview_shown_indices();
  const indices = M.HEAPU8.slice(at, at + 64000);
  return {result: {frame: M._shpview_shown_frame(), indices}, transfer: [indices.buffer]};
}

function screenshot() {
  const at = M._shpview_screenshot();
  const rgba = M.HEAPU8.slice(at, at + 960 * 720 * 4);
  return {result: {frame: M._shpview_shown_frame(), rgba}, transfer: [rgba.buffer]};
}

const requests = {
  open: async (m) => ({result: await open(m)}),
  // Names copied out of their buffers: a view would send all of its buffer
  // (the whole archive it was read from).
  files: () => ({result: liveFiles.map((f) => ({path: typeof f.path === "string" ? f.path : f.path.slice(), data: f.data}))}),
  restart: () => ({result: restart()}),
  render,
  shown,
  screenshot,
};

// Requests run one after the other; keys and frames at once.
let ready = null, queue = Promise.resolve();
self.onmessage = (event) => {
  const m = event.data;
  if (m.type === "init") {
    ready = start(m.canvas).then(() => post({type: "ready"}),
                                 (e) => post({type: "failed", message: String(e && e.message ? e.message : e)}));
    return;
  }
  if (m.type === "key") {
    if (M) M._shpview_key(m.enter ? 1 : 0);
    return;
  }
  if (m.type === "frame") {
    pageFrame(m.t);
    return;
  }
  // An archive by address downloads while the module still starts.
  if (m.type === "open" && m.url) {
    m.download = fetch(m.url);
    m.download.catch(() => {});
  }
  queue = queue.then(() => ready).then(async () => {
    try {
      const {result, transfer} = await requests[m.type](m);
      post({id: m.id, result}, transfer || []);
    } catch (e) {
      post({id: m.id, error: String(e && e.message ? e.message : e), lines: e instanceof Refusal ? e.lines : null});
    }
  });
};
