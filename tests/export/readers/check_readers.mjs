// make check-readers: f3d and three.js render the exported demo and castle
// scenes, and every textured material must be drawn where it lies.
//
// For each reader, file and textured material I, three pictures from one
// camera: the file itself; NAME.id-I, where I alone is white and all else
// black and untextured (the pixels where I is in front); NAME.wo-I, the
// file without I's faces.  Where I is in front, the file's picture must
// differ from the one without I: a reader that loses I, or cuts texels out
// of it that the viewer shows, leaves there what lies behind.  The share of
// such pixels is compared with three.js's reading of the unlit .gltf (the
// texels in the viewer's colours, sampled nearest), which must itself reach
// MIN_DRAWN (MIN_DRAWN_CUT for pictures with texels to cut out, where what
// is behind shows through by right); every other reading must come within
// TOLERANCE of it.  The .glb must give the .gltf's picture.
//
// The same is measured on the files as they were written before two faults
// were mended: every textured material alphaMode MASK (f3d's lit mode then
// lost the trees and the house front) and map_d naming the colour picture
// (three.js then cut out the castle's dark texels).  Those readings must
// fail where the readers showed the faults, or the check has lost its eye.
//
// usage: node check_readers.mjs BUILD_DIR FIXTURES_DIR OUT_DIR
// The pictures stay in OUT_DIR (READER-SCENE-FORM.png is what a user sees)
// with report.txt.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {readPng} from "./png.mjs";
import {renderThree} from "./three_render.mjs";
import {objBox, variants} from "./variants.mjs";

const MIN_DRAWN = 0.8, MIN_DRAWN_CUT = 0.5, TOLERANCE = 0.12;
const WIDTH = 640, HEIGHT = 400;
// [scene, reader, file ending]: the readings where the old faults must show.
const FAULTS_SHOWN = [["demo", "f3d", "-lit.gltf"], ["castle", "three.js", ".obj"]];

const [build, fixtures, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node check_readers.mjs BUILD_DIR FIXTURES_DIR OUT_DIR");
  process.exit(2);
}
fs.rmSync(outDir, {recursive: true, force: true});
fs.mkdirSync(outDir, {recursive: true});

function run(program, args) {
  const r = spawnSync(program, args, {encoding: "utf8", stdio: ["ignore", "pipe", "pipe"]});
  if (r.status !== 0)
    throw new Error(`${program} ${args.join(" ")}: ${r.error?.message || "exit " + r.status}\n${r.stdout}${r.stderr}`);
  return r;
}

// The camera: down -Z, +Y up, the whole box in a 30 degree view.
function viewOf(obj) {
  const [min, max] = objBox(obj);
  const centre = min.map((v, i) => (v + max[i]) / 2);
  const aspect = WIDTH / HEIGHT, half = Math.tan(Math.PI / 12);
  const reach = Math.max((max[0] - min[0]) / aspect, max[1] - min[1]) / 2 / half;
  const distance = reach * 1.1 + (max[2] - centre[2]);
  return {position: [centre[0], centre[1], centre[2] + distance], focus: centre, angle: 30,
          near: distance / 100, far: distance * 4};
}

function renderF3d(jobs, view) {
  for (const [file, png] of jobs) {
    run("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", "f3d", "--no-background", "--dry-run",
                     `--resolution=${WIDTH},${HEIGHT}`, `--output=${png}`,
                     `--camera-position=${view.position.join(",")}`, `--camera-focal-point=${view.focus.join(",")}`,
                     "--camera-view-up=0,1,0", `--camera-view-angle=${view.angle}`, file]);
    if (!fs.existsSync(png)) throw new Error(`f3d wrote no picture of ${file}`);
  }
}

// The share of the pixels where the id picture shows material I in front
// that the file's picture draws otherwise than the one without I.
function drawnShare(idPng, withPng, withoutPng) {
  const id = readPng(idPng), a = readPng(withPng), b = readPng(withoutPng);
  let seen = 0, drawn = 0;
  for (let o = 0; o < id.rgba.length; o += 4) {
    const r = id.rgba;
    if (r[o + 3] < 128 || Math.max(r[o], r[o + 1], r[o + 2]) < 48) continue;
    seen++;
    const p = a.rgba, q = b.rgba;
    const d = Math.max(Math.abs(p[o] - q[o]), Math.abs(p[o + 1] - q[o + 1]), Math.abs(p[o + 2] - q[o + 2]));
    if (Math.abs(p[o + 3] - q[o + 3]) > 64 || (p[o + 3] >= 128 && d > 8)) drawn++;
  }
  return {seen, drawn: seen ? drawn / seen : 0};
}

// Whether material I of FILE has texels to cut out.
function cuts(file, material) {
  if (file.endsWith(".gltf")) return JSON.parse(fs.readFileSync(file, "utf8")).materials[material.index].alphaMode === "MASK";
  const mtl = fs.readFileSync(file.replace(/\.obj$/, ".mtl"), "latin1");
  const block = mtl.split(/\n(?=newmtl )/).find((b) => b.startsWith(`newmtl ${material.name}\n`));
  return /\nmap_d /.test(block);
}

const readers = {
  "three.js": {render: (jobs, view) => renderThree(jobs, WIDTH, HEIGHT, view), files: [".gltf", "-lit.gltf", ".obj"]},
  f3d: {render: async (jobs, view) => renderF3d(jobs, view), files: ["-lit.gltf", ".obj"]},
};

let failures = 0;
const lines = [];
const say = (line) => { console.log(line); lines.push(line); };
const fail = (line) => { say(line); failures++; };
const pct = (x) => (100 * x).toFixed(1) + "%";
for (const [scene, dir] of [["demo", path.join(build, "demo", "scene")], ["castle", path.join(fixtures, "castle")]]) {
  for (const lit of ["", "-lit"])
    for (const form of ["glb", "gltf", "obj"])
      run(path.join(build, "tools", "shpexport"),
          ["--no-animation", "--no-particles", ...(lit ? ["--lit"] : []), dir, path.join(outDir, `${scene}${lit}.${form}`)]);
  const view = viewOf(path.join(outDir, `${scene}.obj`));
  // Each reading: [reader, file, per material {name, cut, seen, drawn, fault}].
  const readings = [];
  for (const [reader, how] of Object.entries(readers)) {
    for (const ending of how.files) {
      const file = path.join(outDir, scene + ending);
      const v = variants(file);
      const png = (f) => path.join(outDir, `${reader.replace(".", "")}-${path.basename(f).replace(/\./g, "-")}.png`);
      const shown = [file, ...(file.endsWith(".gltf") ? [file.replace(/\.gltf$/, ".glb")] : []), v.fault];
      await how.render([...shown, ...v.id, ...v.wo].map((f) => [f, png(f)]), view);
      say(`${reader} ${path.basename(file)}: ${png(file)}`);
      if (shown.length === 3) {
        // The .glb holds what the .gltf does: the same picture.
        const a = readPng(png(file)).rgba, b = readPng(png(shown[1])).rgba;
        const same = a.every((x, i) => x === b[i]);
        if (!same) fail(`  FAIL ${path.basename(shown[1])} is drawn otherwise than ${path.basename(file)}`);
        else say(`  ${path.basename(shown[1])}: the same picture: ${png(shown[1])}`);
      }
      say(`  ${path.basename(v.fault)}: ${png(v.fault)}`);
      readings.push([reader, path.basename(file), v.materials.map((m, i) => ({
        name: path.basename(m.name.replace(/\\/g, "/")).replace(/\.PCX$/i, ""), cut: cuts(file, m),
        ...drawnShare(png(v.id[i]), png(file), png(v.wo[i])),
        fault: drawnShare(png(v.id[i]), png(v.fault), png(v.wo[i])).drawn}))]);
    }
  }
  // The reference: three.js's unlit glTF, the texels in the viewer's colours.
  const reference = new Map(readings[0][2].map((m) => [m.name, m]));
  for (const m of reference.values()) {
    const floor = m.cut ? MIN_DRAWN_CUT : MIN_DRAWN;
    if (m.drawn < floor) fail(`FAIL ${scene}: three.js draws ${m.name} on ${pct(m.drawn)} only (at least ${pct(floor)})`);
  }
  for (const [reader, file, materials] of readings) {
    say(`${reader} ${file}:`);
    let faultShows = false;
    for (const m of materials) {
      const ref = reference.get(m.name);
      if (!ref || m.seen === 0) {
        fail(`  FAIL ${m.name}: not in front anywhere in ${reader}'s untextured picture`);
        continue;
      }
      const ok = m.drawn >= ref.drawn - TOLERANCE;
      if (m.fault < ref.drawn - TOLERANCE) faultShows = true;
      (ok ? say : fail)(`  ${ok ? "ok  " : "FAIL"} ${m.name}${m.cut ? " (cut out)" : ""}: drawn on ${pct(m.drawn)} ` +
                        `of its ${m.seen} pixels (three.js glTF: ${pct(ref.drawn)}); with the old fault ${pct(m.fault)}`);
    }
    const must = FAULTS_SHOWN.some(([s, r, e]) => s === scene && r === reader && file === scene + e);
    if (must && !faultShows) fail(`  FAIL the old fault does not show in ${reader}: the check no longer sees it`);
    else say(`  the old fault ${faultShows ? "shows" : "does not show"} in ${reader}`);
  }
}
fs.writeFileSync(path.join(outDir, "report.txt"), lines.join("\n") + "\n");
console.log(failures ? `check-readers: ${failures} failed` : "check-readers: every material drawn where it lies");
process.exit(failures ? 1 : 0);
