// Renders exported files with three.js in headless chromium (WebGL through
// SwiftShader) to PNG pictures with a transparent background: .glb and
// .gltf through GLTFLoader, .obj through OBJLoader with MTLLoader, the
// materials as the loaders make them, lit by an ambient and a directional
// light, from a given perspective camera.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));

const page = (width, height) => `<!doctype html><meta charset="utf-8">
<script type="importmap">{"imports": {"three": "/three/build/three.module.js",
  "three/addons/": "/three/examples/jsm/"}}</script>
<canvas id="c" width="${width}" height="${height}"></canvas>
<script type="module">
import * as THREE from "three";
import {GLTFLoader} from "three/addons/loaders/GLTFLoader.js";
import {OBJLoader} from "three/addons/loaders/OBJLoader.js";
import {MTLLoader} from "three/addons/loaders/MTLLoader.js";

async function load(name) {
  if (/\\.obj$/i.test(name)) {
    // The MTL's pictures load behind the materials: wait for the last.
    const manager = new THREE.LoadingManager();
    const pictures = new Promise((resolve, reject) => {
      manager.onLoad = resolve;
      manager.onError = (url) => reject(new Error("cannot load " + url));
    });
    const materials = await new MTLLoader(manager).setPath("/files/").loadAsync(name.replace(/\\.obj$/i, ".mtl"));
    materials.preload();
    const model = await new OBJLoader(manager).setMaterials(materials).setPath("/files/").loadAsync(name);
    await pictures;
    return model;
  }
  return (await new GLTFLoader().setPath("/files/").loadAsync(name)).scene;
}

window.render = async (name, view) => {
  const renderer = new THREE.WebGLRenderer({canvas: document.getElementById("c"), alpha: true,
                                            antialias: false, preserveDrawingBuffer: true});
  renderer.setClearColor(0x000000, 0);
  const scene = new THREE.Scene();
  scene.add(new THREE.AmbientLight(0xffffff, 1.5));
  const sun = new THREE.DirectionalLight(0xffffff, 2);
  sun.position.set(1, 2, 3);
  scene.add(sun);
  scene.add(await load(name));
  const camera = new THREE.PerspectiveCamera(view.angle, ${width} / ${height}, view.near, view.far);
  camera.position.set(...view.position);
  camera.up.set(0, 1, 0);
  camera.lookAt(...view.focus);
  camera.updateProjectionMatrix();
  renderer.render(scene, camera);
  const url = renderer.domElement.toDataURL("image/png");
  renderer.dispose();
  return url;
};
window.ready = true;
</script>`;

function serve(dir, width, height) {
  const roots = {"/three/": path.join(here, "node_modules", "three"), "/files/": dir};
  const types = {".js": "text/javascript", ".png": "image/png", ".json": "application/json"};
  return http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (url === "/favicon.ico") {
      res.writeHead(204);
      return res.end();
    }
    if (url === "/") {
      res.writeHead(200, {"content-type": "text/html"});
      return res.end(page(width, height));
    }
    for (const [prefix, root] of Object.entries(roots)) {
      if (!url.startsWith(prefix)) continue;
      const file = path.join(root, url.slice(prefix.length));
      if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) break;
      res.writeHead(200, {"content-type": types[path.extname(file)] || "application/octet-stream"});
      return res.end(fs.readFileSync(file));
    }
    res.writeHead(404);
    res.end();
  });
}

// Renders each [file, png] of jobs (all files in one folder) from view
// ({position, focus, angle, near, far}) at width x height; throws with
// what the page reported when it reported an error.
export async function renderThree(jobs, width, height, view) {
  const dir = path.dirname(path.resolve(jobs[0][0]));
  const server = serve(dir, width, height);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "shpview-three-"));
  const args = ["--headless", "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({executablePath: process.env.SHPVIEW_CHROMIUM || "/usr/bin/chromium",
                                          headless: true, args, pipe: true});
  try {
    const tab = await browser.newPage();
    const errors = [];
    tab.on("pageerror", (e) => errors.push(e.message));
    tab.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    await tab.goto(`http://127.0.0.1:${server.address().port}/`);
    await tab.waitForFunction(() => window.ready === true);
    for (const [file, png] of jobs) {
      if (path.dirname(path.resolve(file)) !== dir) throw new Error(`${file}: not in ${dir}`);
      const url = await tab.evaluate((n, v) => window.render(n, v), path.basename(file), view);
      fs.writeFileSync(png, Buffer.from(url.split(",")[1], "base64"));
      if (errors.length) throw new Error(`three.js on ${file}:\n` + errors.join("\n"));
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}
