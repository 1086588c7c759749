// The page's zip writer and reader (web/zip.js) in node, without a
// browser: the CRC-32 against the byte-by-byte one for every length and
// start around its sixteen-byte steps, and an archive it writes tested by
// python3's zipfile (as `unzip -t` tests it) and read back by the page's
// reader.
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {test} from "node:test";
import vm from "node:vm";
import * as h from "./harness.mjs";

const ShpZip = vm.runInThisContext(fs.readFileSync(path.join(h.sourceDir, "web", "zip.js"), "utf8") + "\nShpZip;");

test("the CRC-32 of every length and start around the word steps", () => {
  const bytes = new Uint8Array(crypto.randomBytes(70000));
  for (let start = 0; start < 5; start++) {
    for (const length of [0, 1, 2, 3, 4, 5, 15, 16, 17, 19, 31, 32, 33, 63, 64, 65, 1000, 65537]) {
      const piece = bytes.subarray(start, start + length);
      assert.equal(ShpZip.crc32(piece), h.crc32(piece), `${length} bytes from ${start}`);
    }
  }
  assert.equal(ShpZip.crc32(new TextEncoder().encode("123456789")), 0xcbf43926, "the check value");
  assert.equal(ShpZip.crc32(Array.from(bytes.subarray(0, 100))), h.crc32(bytes.subarray(0, 100)), "a plain array");
});

test("an archive it writes: zipfile tests it, the page reads it back", async () => {
  const random = new Uint8Array(crypto.randomBytes(100003));
  const files = [
    {path: "SCENE.SHP", data: new TextEncoder().encode("#object\r\n#end\r\n")},
    {path: "EMPTY.SHP", data: new Uint8Array(0)},
    {path: "GRAPHICS/ODD.PCX", data: random.subarray(1)},   // starts off a word
    {path: Uint8Array.of(0x4e, 0xe9, 0x2e, 0x50, 0x43, 0x58), data: random.subarray(0, 7)},  // not UTF-8
  ];
  const archive = ShpZip.zip(files);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "shpview-zip-"));
  try {
    const file = path.join(dir, "scene.zip");
    fs.writeFileSync(file, archive);
    const listed = JSON.parse(execFileSync("python3", ["-c", `
import json, sys, zipfile, base64
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    print(json.dumps([[base64.b64encode(i.orig_filename.encode("cp437") if not i.flag_bits & 0x800 else i.filename.encode()).decode(),
                       base64.b64encode(z.read(i)).decode()] for i in z.infolist()]))
`, file], {encoding: "utf8"}));
    assert.equal(listed.length, files.length);
    const read = await ShpZip.unzip(archive, 1 << 30);
    files.forEach((f, i) => {
      const name = typeof f.path === "string" ? Buffer.from(f.path) : Buffer.from(f.path);
      assert.ok(Buffer.from(listed[i][0], "base64").equals(name), `name ${i} for zipfile`);
      assert.ok(Buffer.from(listed[i][1], "base64").equals(Buffer.from(f.data)), `${name} for zipfile`);
      assert.ok(Buffer.from(read[i].path).equals(name), `name ${i} for the page`);
      assert.ok(Buffer.from(read[i].data).equals(Buffer.from(f.data)), `${name} for the page`);
    });
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
