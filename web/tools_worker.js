// tools_worker.js — the Web Worker that runs the tools for the page:
// shpcheck, shptex, shpimport, shpexport and shprender, from the module
// shptools.js / shptools.wasm, which is fetched and compiled on the first
// run only (opening a scene never waits for it).  Each run gets a fresh
// instance of the module, so it starts, as a process does, with fresh state
// and a fresh in-memory folder (/work, its current directory) that holds
// the files it is given, and ends with everything it wrote there.
//
// From the page: {id, type: "run", program, args, files: [{path, data}]}
// answered by {id, result: {exit, stdout, stderr, files}} or {id, error};
// {id, type: "zip", files} -> the archive's bytes; {id, type: "unzip",
// blob, budget} -> its files;
// while it runs, {id, type: "line", line}: each line the tool writes to
// standard error, as it writes it (its progress).
"use strict";
importScripts("zip.js", "shptools.js");

const TOOLS = new Set(["shpcheck", "shptex", "shpimport", "shpexport", "shprender"]);
const FOLDER = "/work";
const encoder = new TextEncoder(), decoder = new TextDecoder();

// The compiled module, shared by every run's instance.
let compiled = null;
function compile() {
  if (!compiled) {
    compiled = fetch("shptools.wasm").then((response) => {
      if (!response.ok) throw new Error("shptools.wasm: " + response.status + " " + response.statusText);
      return response.arrayBuffer();
    }).then((bytes) => WebAssembly.compile(bytes));
    compiled.catch(() => { compiled = null; });
  }
  return compiled;
}

// A growing byte buffer for a standard stream.
class Bytes {
  constructor() {
    this.bytes = new Uint8Array(4096);
    this.length = 0;
  }
  push(b) {
    if (this.length === this.bytes.length) {
      const more = new Uint8Array(this.length * 2);
      more.set(this.bytes);
      this.bytes = more;
    }
    this.bytes[this.length++] = b;
  }
  text(from = 0) {
    return decoder.decode(this.bytes.subarray(from, this.length));
  }
}

const pathBytes = (path) => (typeof path === "string" ? encoder.encode(path) : path);

// Every file under the file system's root but the devices, without
// recursion: [{path (absolute), node}].
function allFiles(FS) {
  const found = [], folders = ["/"];
  while (folders.length) {
    const folder = folders.pop();
    for (const name of FS.readdir(folder)) {
      if (name === "." || name === "..") continue;
      const path = (folder === "/" ? "" : folder) + "/" + name;
      if (path === "/dev" || path === "/proc") continue;
      const node = FS.lookupPath(path, {follow: false}).node;
      if (FS.isDir(node.mode)) folders.push(path);
      else if (FS.isFile(node.mode)) found.push({path, node});
    }
  }
  return found;
}

async function run(id, {program, args = [], files = []}) {
  if (!TOOLS.has(program))
    throw new Error(program + ": not a tool of the page (" + Array.from(TOOLS).join(", ") + ")");
  const module = await compile();
  const stdout = new Bytes(), stderr = new Bytes();
  let lineStart = 0;
  const toStderr = (b) => {
    stderr.push(b);
    if (b === 10) {
      self.postMessage({id, type: "line", line: stderr.text(lineStart).replace(/\n$/, "")});
      lineStart = stderr.length;
    }
  };
  const M = await createShpTools({
    thisProgram: program,
    noInitialRun: true,
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    preRun: [(m) => m.FS.init(() => null, (b) => stdout.push(b), toStderr)],
    print: () => {},
    printErr: (line) => encoder.encode(line + "\n").forEach(toStderr),
  });
  const FS = M.FS;
  FS.mkdir(FOLDER);
  for (const f of files) {
    const path = pathBytes(f.path);
    const why = M.storeFile(FOLDER, path, f.data);
    if (why) throw new Error(decoder.decode(path) + ": cannot be stored: " + why + ".");
  }
  // What the run writes gets a time of its own: the files given have none.
  for (const {path} of allFiles(FS)) FS.utime(path, 0, 0);
  FS.chdir(FOLDER);
  let exit;
  try {
    exit = M.callMain(args.map(String));
  } catch (e) {
    // The module stopped short of the tool's own error handling (a trap).
    encoder.encode(program + ": " + (e && e.message ? e.message : String(e)) + "\n").forEach(toStderr);
    exit = 70;
  }
  const written = [], transfer = [];
  for (const {path, node} of allFiles(FS)) {
    if (!node.timestamp) continue;
    const data = FS.readFile(path);
    const inside = path.startsWith(FOLDER + "/") ? path.slice(FOLDER.length + 1) : path;
    // A name that is not UTF-8 is given as its bytes.
    written.push({path: /[\udc80-\udcff]/.test(inside) ? M.nameBytes(inside) : inside, data});
    transfer.push(data.buffer);
  }
  written.sort((a, b) => (String(a.path) < String(b.path) ? -1 : String(a.path) > String(b.path) ? 1 : 0));
  return {result: {exit, stdout: stdout.text(), stderr: stderr.text(), files: written}, transfer};
}

// A scene set as a .zip, and the files of a dropped .zip (a model with
// its files), here rather than on the page's thread.
function zip(id, {files}) {
  const bytes = ShpZip.zip(files);
  return {result: bytes, transfer: [bytes.buffer]};
}
async function unzip(id, {blob, budget}) {
  const files = await ShpZip.unzip(new Uint8Array(await blob.arrayBuffer()), budget);
  return {result: files, transfer: Array.from(new Set(files.map((f) => f.data.buffer)))};
}

const requests = {run, zip, unzip};

// Runs one after the other.
let queue = Promise.resolve();
self.onmessage = (event) => {
  const m = event.data;
  if (!requests[m.type]) return;
  queue = queue.then(async () => {
    try {
      const {result, transfer} = await requests[m.type](m.id, m);
      self.postMessage({id: m.id, result}, transfer);
    } catch (e) {
      self.postMessage({id: m.id, error: String(e && e.message ? e.message : e)});
    }
  });
};
