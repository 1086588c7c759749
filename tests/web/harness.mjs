// harness.mjs — what the browser tests and the browser figures share: the
// site served as `make web-serve` serves it (on a free port, by a server
// in the test's own process, so a test can hold an answer back), Debian's
// chromium started headless through puppeteer-core, scene folders read
// into the {path, data} lists of window.shpview, and shprender's frames.
import {execFileSync, spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");
export const nativeBuild = path.resolve(sourceDir, process.env.SHPVIEW_BUILD || "build");
export const siteDir = path.resolve(sourceDir, process.env.SHPVIEW_WEB_BUILD || "build-web", "site");
export const artefactDir = path.resolve(sourceDir, process.env.SHPVIEW_WEB_BUILD || "build-web", "test-artefacts");
export const demoDir = path.join(nativeBuild, "demo", "scene");

// The types of the site's files, as python3's http.server (make web-serve)
// gives them.
const contentTypes = {
  ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".wasm": "application/wasm",
  ".png": "image/png", ".svg": "image/svg+xml", ".ico": "image/vnd.microsoft.icon", ".zip": "application/zip",
};

// Serves dir on 127.0.0.1 (port: default a free one) as `make web-serve`
// does: GET and HEAD of files, index.html for a folder, Last-Modified and
// 304 for an unchanged file.  Resolves to {url, port, stop, hold}:
// hold(name) keeps back the answer to every request of /name until its
// release() (then they are answered as any other); its asked is a promise
// of the first such request, so a test waits on what the server sees.
export function serve(dir, port = 0) {
  const held = new Map();   // "/name" -> {waiting: [answer], heard, asked}
  const answer = (request, response) => {
    if (response.destroyed) return;   // a held request the page gave up
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://host").pathname);
    } catch {
      name = "\0";
    }
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(501).end();
      return;
    }
    let file = path.join(dir, path.normalize(name));
    let stat = null;
    if (!name.includes("\0") && !name.split("/").includes("..")) {
      try {
        stat = fs.statSync(file);
        if (stat.isDirectory()) {
          file = path.join(file, "index.html");
          stat = fs.statSync(file);
        }
      } catch {
        stat = null;
      }
    }
    if (!stat || !stat.isFile()) {
      response.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
      return;
    }
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
    const since = Date.parse(request.headers["if-modified-since"] || "");
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304).end();
      return;
    }
    response.writeHead(200, {"Content-Type": contentTypes[path.extname(file).toLowerCase()] || "application/octet-stream",
                             "Content-Length": stat.size, "Last-Modified": modified.toUTCString()});
    if (request.method === "HEAD") response.end();
    else fs.createReadStream(file).on("error", () => response.destroy()).pipe(response);
  };
  const server = http.createServer((request, response) => {
    const hold = held.get(new URL(request.url, "http://host").pathname);
    if (!hold) return answer(request, response);
    hold.waiting.push(() => answer(request, response));
    hold.heard();
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      const bound = server.address().port;
      resolve({
        url: `http://127.0.0.1:${bound}/`,
        port: bound,
        hold(name) {
          let heard;
          const asked = new Promise((done) => (heard = done));
          const hold = {waiting: [], heard};
          held.set("/" + name, hold);
          return {
            asked,
            release() {
              held.delete("/" + name);
              for (const go of hold.waiting.splice(0)) go();
            },
          };
        },
        stop: () => new Promise((done) => {
          held.clear();
          server.close(() => done());
          server.closeAllConnections();
        }),
      });
    });
  });
}

// The browser the tests drive: $SHPVIEW_BROWSER, "chromium" (the default)
// or "firefox" (Debian's firefox-esr, through WebDriver BiDi).
export const browserName = process.env.SHPVIEW_BROWSER || "chromium";
export const firefox = browserName === "firefox";

// A program on PATH, or null.
export function onPath(name) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir || ".", name);
    if (fs.existsSync(candidate)) return candidate;
  }
  return null;
}

// Debian's chromium: $SHPVIEW_CHROMIUM, or chromium on PATH.
export function chromiumPath() {
  const found = process.env.SHPVIEW_CHROMIUM || onPath("chromium");
  if (!found) throw new Error("chromium not found: install it (scripts/deps.sh web) or set SHPVIEW_CHROMIUM");
  return found;
}

// Debian's firefox-esr: $SHPVIEW_FIREFOX, or firefox-esr on PATH.
export function firefoxPath() {
  const found = process.env.SHPVIEW_FIREFOX || onPath("firefox-esr");
  if (!found) throw new Error("firefox-esr not found: install it (scripts/deps.sh web) or set SHPVIEW_FIREFOX");
  return found;
}

// What chromium says when it does not start: its own standard error from
// one more start outside puppeteer (whose error is only "Target closed"),
// and one line on what to do.
function whyNoStart(executable, args, error) {
  const run = spawnSync(executable, [...args, "--dump-dom", "about:blank"],
                        {encoding: "utf8", timeout: 60000, stdio: ["ignore", "ignore", "pipe"]});
  const said = (run.stderr || "").split("\n").filter((l) => l && !/dbus|Fontconfig/.test(l)).slice(-30).join("\n");
  const todo = /sandbox/i.test(said)
    ? "What to do: let this user run chromium's sandbox (unprivileged user namespaces: " +
      "sysctl kernel.unprivileged_userns_clone=1 or kernel.apparmor_restrict_unprivileged_userns=0), " +
      "or run the browser tests as root, where they start chromium with --no-sandbox."
    : "What to do: make `" + executable + " --headless --dump-dom about:blank` run for this user, " +
      "or point SHPVIEW_CHROMIUM at a chromium that does.";
  return `chromium did not start (${error.message})\n` +
         `--- chromium's standard error ---\n${said || "(nothing)"}\n---\n${todo}`;
}

// A signal ends the test process through its exit handlers, which remove
// what it made in the temporary folder.
for (const [signal, code] of [["SIGINT", 130], ["SIGTERM", 143], ["SIGHUP", 129]])
  process.once(signal, () => process.exit(code));

// A headless chromium with a fresh profile; close() also removes the
// profile, as does the end of the test process however it ends.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `shpview-${browserName}-`));
  const removeProfile = () => fs.rmSync(profile, {recursive: true, force: true});
  process.once("exit", removeProfile);
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
                "--window-size=1280,1024"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const executable = firefox ? firefoxPath() : chromiumPath();
  const options = firefox
    ? {browser: "firefox", executablePath: executable, headless: true, userDataDir: profile,
       defaultViewport: {width: 1280, height: 1024}, extraPrefsFirefox: {"browser.download.dir": profile}}
    : {executablePath: executable, headless: true, args, defaultViewport: {width: 1280, height: 1024}, pipe: true};
  let browser;
  try {
    browser = await puppeteer.launch(options);
  } catch (e) {
    const why = firefox
      ? `firefox did not start (${e.message})\nWhat to do: make \`${executable} --headless --screenshot ` +
        `${os.tmpdir()}/shot.png about:blank\` run for this user, or point SHPVIEW_FIREFOX at a firefox that does.`
      : whyNoStart(executable, args, e);
    removeProfile();
    throw new Error(why);
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    removeProfile();
  };
  return browser;
}

// A page at url with window.shpview ready; errors of the page fail the test.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.problems = problems;
  await page.goto(url, {waitUntil: "load"});
  await page.waitForFunction(() => window.shpview !== undefined);
  await page.evaluate(() => window.shpview.ready);
  return page;
}

// Every file under dir as {path ("/" between folders), data (bytes)}.
export function readScene(dir) {
  const files = [];
  const pending = [""];
  while (pending.length) {
    const rel = pending.pop();
    for (const entry of fs.readdirSync(path.join(dir, rel), {withFileTypes: true})) {
      const name = rel ? rel + "/" + entry.name : entry.name;
      if (entry.isDirectory()) pending.push(name);
      else files.push({path: name, data: fs.readFileSync(path.join(dir, name))});
    }
  }
  return files;
}

// shprender --raw on dir: {exit, frames: [Buffer], palette, counts} or
// {exit, line, said: [what it wrote to standard error, after its name]}.
export function shprender(dir, start, count) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), "shpview-raw-"));
  try {
    let stdout, stderr = "", exit = 0;
    try {
      stdout = execFileSync(path.join(nativeBuild, "tools", "shprender"),
                            ["--raw", "--out", out, "--start", String(start), "--frames", String(count), dir],
                            {encoding: "latin1", stdio: ["pipe", "pipe", "pipe"]});
    } catch (e) {
      exit = e.status;
      stdout = e.stdout;
      stderr = e.stderr;
    }
    const lines = stdout.split("\n").filter((l) => l);
    if (exit !== 0) {
      const said = stderr.split("\n").filter((l) => l).map((l) => l.replace(/^shprender: /, ""));
      return {exit, line: lines[lines.length - 1], said};
    }
    const frames = [];
    for (let k = start; k < start + count; k++)
      frames.push(fs.readFileSync(path.join(out, `frame-${String(k).padStart(5, "0")}.raw`)));
    return {exit, frames, palette: fs.readFileSync(path.join(out, "palette.raw")), counts: lines.map(Number)};
  } finally {
    fs.rmSync(out, {recursive: true, force: true});
  }
}

// Runs window.shpview.render in the page on files; the result with the
// byte arrays as Buffers (base64 across the protocol).
export async function renderInPage(page, files, start, count) {
  const wire = files.map((f) => ({path: typeof f.path === "string" ? f.path : {bytes: Buffer.from(f.path).toString("base64")},
                                  data: Buffer.from(f.data).toString("base64")}));
  const result = await page.evaluate(async (wire, start, count) => {
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const b64 = (u8) => {
      let s = "";
      for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
      return btoa(s);
    };
    const files = wire.map((f) => ({path: typeof f.path === "string" ? f.path : bytes(f.path.bytes), data: bytes(f.data)}));
    const r = await window.shpview.render(files, start, count);
    if (r.exit !== 0) return r;
    return {exit: 0, frames: r.frames.map(b64), palette: b64(r.palette), counts: r.counts};
  }, wire, start, count);
  if (result.exit !== 0) return result;
  return {exit: 0, frames: result.frames.map((f) => Buffer.from(f, "base64")),
          palette: Buffer.from(result.palette, "base64"), counts: result.counts};
}

export async function shownInPage(page) {
  const r = await page.evaluate(async () => {
    const s = await window.shpview.shown();
    let t = "";
    for (let i = 0; i < s.indices.length; i += 0x8000) t += String.fromCharCode.apply(null, s.indices.subarray(i, i + 0x8000));
    return {frame: s.frame, indices: btoa(t)};
  });
  return {frame: r.frame, indices: Buffer.from(r.indices, "base64")};
}

// Waits in the page until fn(...args) (which may be async) is true; the
// limit is generous, for a busy machine, and the failure names what was
// awaited.
export const patience = 60000;
export async function waitFor(page, what, fn, ...args) {
  try {
    await page.waitForFunction(fn, {timeout: patience, polling: "raf"}, ...args);
  } catch (e) {
    throw new Error(`waited ${patience / 1000} s for ${what}: ${e.message}`);
  }
}

// promise, or a failure naming what was awaited when it has not settled
// within the same generous limit.
export async function within(what, promise) {
  let limit;
  const late = new Promise((_, fail) => (limit = setTimeout(
    () => fail(new Error(`waited ${patience / 1000} s for ${what}`)), patience)));
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(limit);
  }
}

// Resolves after the page's next n animation frames: time passes as the
// page sees it, however busy the machine.
export function animationFrames(page, n) {
  return page.evaluate((n) => new Promise((done) => {
    let left = n;
    const step = () => (--left <= 0 ? done() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}

// The CRC-32 of a .zip record (the polynomial 0xEDB88320, reflected).
const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A .zip archive made to order, for archives no archiver writes: entries
// {name, data, stored (else deflated), size (the size declared; default the
// real one), sameAs (the index of an earlier entry whose local record this
// one shares; then no data)}.
export function makeZip(entries) {
  // Method, date, CRC-32, sizes and the name's length: the same run of
  // fields in the local record (from byte 8) and the central one (from 10).
  const fieldsAt = (record, at, f, nameLength) => {
    record.writeUInt16LE(f.method, at);
    record.writeUInt16LE(0x21, at + 4);
    record.writeUInt32LE(f.crc, at + 6);
    record.writeUInt32LE(f.packed, at + 10);
    record.writeUInt32LE(f.size, at + 14);
    record.writeUInt16LE(nameLength, at + 18);
  };
  const locals = [], central = [], at = [];
  let offset = 0;
  entries.forEach((e, i) => {
    const name = Buffer.from(e.name);
    if (e.sameAs === undefined) {
      const packed = e.stored ? Buffer.from(e.data) : zlib.deflateRawSync(e.data);
      const fields = {method: e.stored ? 0 : 8, crc: crc32(e.data), packed: packed.length,
                      size: e.size ?? e.data.length};
      const local = Buffer.alloc(30);
      local.writeUInt32LE(0x04034b50, 0);
      local.writeUInt16LE(20, 4);
      fieldsAt(local, 8, fields, name.length);
      at.push({offset, fields});
      locals.push(local, name, packed);
      offset += 30 + name.length + packed.length;
    } else {
      at.push(at[e.sameAs]);
    }
    const {offset: localAt, fields: f} = at[i];
    const c = Buffer.alloc(46);
    c.writeUInt32LE(0x02014b50, 0);
    c.writeUInt16LE(20, 4);
    c.writeUInt16LE(20, 6);
    fieldsAt(c, 10, f, name.length);
    c.writeUInt32LE(localAt, 42);
    central.push(c, name);
  });
  const cd = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(cd.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, cd, end]);
}

// ---- the tools: in the page (window.shpview.run) and natively ----

const sortByPath = (files) => files.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));

// window.shpview.run(program, args, files) in the page; the result with
// the files' data as Buffers (base64 across the protocol).
export async function runInPage(page, program, args, files) {
  const wire = files.map((f) => ({path: f.path, data: Buffer.from(f.data).toString("base64")}));
  const r = await page.evaluate(async (program, args, wire) => {
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const b64 = (u8) => {
      let s = "";
      for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
      return btoa(s);
    };
    const r = await window.shpview.run(program, args, wire.map((f) => ({path: f.path, data: bytes(f.data)})));
    return {...r, files: r.files.map((f) => ({path: f.path, data: b64(f.data)}))};
  }, program, args, wire);
  return {...r, files: sortByPath(r.files.map((f) => ({path: f.path, data: Buffer.from(f.data, "base64")})))};
}

// The native tool of the build with args, run in a fresh folder holding
// files: {exit, stdout, stderr, files}, files being those that are new or
// whose bytes changed.
export function runNative(program, args, files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "shpview-tool-"));
  try {
    const before = new Map();
    for (const f of files) {
      fs.mkdirSync(path.dirname(path.join(dir, f.path)), {recursive: true});
      fs.writeFileSync(path.join(dir, f.path), f.data);
      before.set(f.path, Buffer.from(f.data));
    }
    const tool = path.join(nativeBuild, "tools", program);
    const r = spawnSync(tool, args, {cwd: dir, encoding: "buffer", stdio: ["ignore", "pipe", "pipe"]});
    if (r.error) throw r.error;
    const written = readScene(dir).filter((f) => !before.has(f.path) || !before.get(f.path).equals(f.data));
    return {exit: r.status, stdout: r.stdout.toString(), stderr: r.stderr.toString(), files: sortByPath(written)};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}
