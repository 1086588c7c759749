// Copies of an exported .gltf or .obj that tell, in the picture a reader
// renders, where each textured material lies and what is behind it:
//   NAME.id-I   material I in flat white, every other material flat black,
//               nothing textured, nothing cut out
//   NAME.wo-I   the file without the faces of material I
// and the files as they were before two faults were mended, so that the
// check shows it sees them:
//   NAME.allmask  (.gltf) every textured material alphaMode MASK
//   NAME.dcolour  (.obj)  map_d naming the colour picture itself
import fs from "node:fs";
import path from "node:path";

// The textured materials of a file: [{index, name}].
export function texturedMaterials(file) {
  if (file.endsWith(".gltf")) {
    const g = JSON.parse(fs.readFileSync(file, "utf8"));
    return g.materials.map((m, index) => ({index, name: m.name}))
      .filter((m) => g.materials[m.index].pbrMetallicRoughness?.baseColorTexture);
  }
  const mtl = fs.readFileSync(mtlOf(file), "latin1").split("\n");
  const out = [];
  let name = null;
  for (const line of mtl) {
    if (line.startsWith("newmtl ")) name = line.slice(7);
    else if (line.startsWith("map_Kd ")) out.push({index: out.length, name});
  }
  return out;
}

function mtlOf(obj) {
  const line = fs.readFileSync(obj, "latin1").split("\n").find((l) => l.startsWith("mtllib "));
  return path.join(path.dirname(obj), line.slice(7));
}

const flat = (name, white) => {
  const c = white ? 1 : 0;
  return {name, pbrMetallicRoughness: {baseColorFactor: [c, c, c, 1], metallicFactor: 0, roughnessFactor: 1},
          emissiveFactor: [c, c, c]};
};

function writeGltf(file, suffix, edit) {
  const g = JSON.parse(fs.readFileSync(file, "utf8"));
  edit(g);
  const out = file.replace(/\.gltf$/, `.${suffix}.gltf`);
  fs.writeFileSync(out, JSON.stringify(g));
  return out;
}

function gltfVariants(file, materials) {
  const made = {id: [], wo: []};
  for (const m of materials) {
    made.id.push(writeGltf(file, `id-${m.index}`, (g) => {
      g.materials = g.materials.map((x, i) => flat(x.name, i === m.index));
      delete g.extensionsUsed;
      delete g.extensionsRequired;
    }));
    made.wo.push(writeGltf(file, `wo-${m.index}`, (g) => {
      const keep = [];
      g.meshes.forEach((mesh, i) => {
        mesh.primitives = mesh.primitives.filter((p) => p.material !== m.index);
        keep[i] = mesh.primitives.length ? keep.filter((k) => k !== undefined).length : undefined;
      });
      g.meshes = g.meshes.filter((mesh) => mesh.primitives.length);
      for (const node of g.nodes) {
        if (node.mesh === undefined) continue;
        if (keep[node.mesh] === undefined) delete node.mesh;
        else node.mesh = keep[node.mesh];
      }
    }));
  }
  made.fault = writeGltf(file, "allmask", (g) => {
    for (const x of g.materials)
      if (x.pbrMetallicRoughness?.baseColorTexture) {
        x.alphaMode = "MASK";
        x.alphaCutoff = 0.5;
      }
  });
  return made;
}

// An OBJ copy named NAME.SUFFIX.obj with its own MTL, the faces filtered
// by keepFace(material name) and each MTL block rewritten by block(name, lines).
function writeObj(file, suffix, keepFace, block) {
  const stem = file.replace(/\.obj$/, `.${suffix}`);
  const mtlName = path.basename(stem) + ".mtl";
  let current = null;
  const obj = fs.readFileSync(file, "latin1").split("\n").map((line) => {
    if (line.startsWith("mtllib ")) return "mtllib " + mtlName;
    if (line.startsWith("usemtl ")) current = line.slice(7);
    if (line.startsWith("f ") && !keepFace(current)) return "";
    return line;
  });
  fs.writeFileSync(stem + ".obj", obj.join("\n"), "latin1");
  const blocks = fs.readFileSync(mtlOf(file), "latin1").split(/\n(?=newmtl )/);
  fs.writeFileSync(path.join(path.dirname(file), mtlName), blocks.map((b) => {
    const lines = b.split("\n");
    const name = lines[0].startsWith("newmtl ") ? lines[0].slice(7) : null;
    return name === null ? b : block(name, lines).join("\n");
  }).join("\n"), "latin1");
  return stem + ".obj";
}

function objVariants(file, materials) {
  const made = {id: [], wo: []};
  for (const m of materials) {
    made.id.push(writeObj(file, `id-${m.index}`, () => true, (name) => {
      const c = name === m.name ? "1 1 1" : "0 0 0";
      return [`newmtl ${name}`, `Ka ${c}`, `Kd ${c}`, `Ke ${c}`, "Ks 0 0 0", "d 1", "illum 1", ""];
    }));
    made.wo.push(writeObj(file, `wo-${m.index}`, (name) => name !== m.name, (name, lines) => lines));
  }
  made.fault = writeObj(file, "dcolour", () => true, (name, lines) => {
    const colour = lines.find((l) => l.startsWith("map_Kd "));
    return lines.filter((l) => !l.startsWith("map_d ")).concat(colour ? ["map_d " + colour.slice(7)] : []);
  });
  return made;
}

export function variants(file) {
  const materials = texturedMaterials(file);
  const made = file.endsWith(".gltf") ? gltfVariants(file, materials) : objVariants(file, materials);
  return {materials, ...made};
}

// The box of the OBJ's points: [min, max].
export function objBox(file) {
  const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
  for (const line of fs.readFileSync(file, "latin1").split("\n")) {
    if (!line.startsWith("v ")) continue;
    line.slice(2).trim().split(/\s+/).slice(0, 3).map(Number).forEach((v, i) => {
      min[i] = Math.min(min[i], v);
      max[i] = Math.max(max[i], v);
    });
  }
  return [min, max];
}
