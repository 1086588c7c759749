// Runs the Khronos glTF validator on each file named on the command line and
// prints its counts and messages, then one line of what the file holds as
// an importer counts it ("COUNTS file nodes=.. meshes=.. faces=.. materials=..
// textures=.. drawn=..": meshes are primitives, faces their triangles and
// points, textures the embedded pictures, drawn the triangles of every node
// that shows a mesh).  Exit status 1 when any file has an error or a warning,
// 2 when the validator cannot be used at all.
'use strict';
const fs = require('fs');
const path = require('path');
let validator;
try {
    validator = require(path.join(process.env.GLTF_VALIDATOR_DIR || __dirname, 'node_modules', 'gltf-validator'));
} catch (e) {
    console.error('validate.js: the glTF validator is not installed: ' + e.message);
    process.exit(2);
}

async function check(file) {
    const dir = path.dirname(file);
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 100,
        externalResourceFunction: (uri) =>
            new Promise((resolve, reject) => {
                fs.readFile(path.join(dir, decodeURIComponent(uri)), (err, data) =>
                    err ? reject(err.toString()) : resolve(new Uint8Array(data)));
            }),
    });
    const i = report.issues;
    console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos, ` +
                `${i.numHints} hints`);
    for (const m of i.messages) console.log(`  ${m.severity} ${m.code} ${m.pointer || ''}: ${m.message}`);
    console.log(counts(file));
    return i.numErrors === 0 && i.numWarnings === 0;
}

// The JSON of a .gltf, or the first chunk of a .glb.
function json(file) {
    const data = fs.readFileSync(file);
    if (data.readUInt32LE(0) !== 0x46546c67) return JSON.parse(data.toString('utf8'));
    const length = data.readUInt32LE(12);
    return JSON.parse(data.subarray(20, 20 + length).toString('utf8'));
}

function counts(file) {
    const g = json(file);
    const faces = (p) => (p.mode === 0 ? g.accessors[p.attributes.POSITION].count : g.accessors[p.indices].count / 3);
    const triangles = (p) => (p.mode === 0 ? 0 : faces(p));
    let meshes = 0, total = 0, drawn = 0;
    for (const m of g.meshes || []) {
        meshes += m.primitives.length;
        for (const p of m.primitives) total += faces(p);
    }
    for (const n of g.nodes || [])
        if (n.mesh !== undefined) for (const p of g.meshes[n.mesh].primitives) drawn += triangles(p);
    const embedded = (g.images || []).filter((im) => im.bufferView !== undefined).length;
    return `COUNTS ${file} nodes=${(g.nodes || []).length} meshes=${meshes} faces=${total} ` +
           `materials=${(g.materials || []).length} textures=${embedded} drawn=${drawn}`;
}

(async () => {
    let ok = true;
    for (const file of process.argv.slice(2)) ok = (await check(file)) && ok;
    process.exit(ok ? 0 : 1);
})().catch((e) => {
    console.error('validate.js: ' + e);
    process.exit(2);
});
