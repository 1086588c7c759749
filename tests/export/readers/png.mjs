// Reads an 8-bit, non-interlaced PNG (grey, grey+alpha, RGB or RGBA, as
// f3d and the browsers write them) into {width, height, rgba}.
import fs from "node:fs";
import zlib from "node:zlib";

export function readPng(file) {
  const d = fs.readFileSync(file);
  if (d.toString("latin1", 1, 4) !== "PNG") throw new Error(`${file}: not a PNG file`);
  let width = 0, height = 0, type = 0;
  const idat = [];
  for (let at = 8; at < d.length;) {
    const length = d.readUInt32BE(at), kind = d.toString("latin1", at + 4, at + 8);
    const body = d.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || body[12] !== 0 || ![0, 2, 4, 6].includes(type))
        throw new Error(`${file}: depth ${body[8]}, type ${type}, interlace ${body[12]} not read here`);
    } else if (kind === "IDAT") idat.push(body);
    at += 12 + length;
  }
  const channels = {0: 1, 4: 2, 2: 3, 6: 4}[type];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const line = Buffer.alloc(stride), above = Buffer.alloc(stride);
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = above[i], c = i >= channels ? above[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (src[i] + p) & 255;
    }
    line.copy(above);
    for (let x = 0; x < width; x++) {
      const s = x * channels, o = (y * width + x) * 4;
      const grey = channels < 3;
      rgba[o] = line[s];
      rgba[o + 1] = grey ? line[s] : line[s + 1];
      rgba[o + 2] = grey ? line[s] : line[s + 2];
      rgba[o + 3] = channels === 2 ? line[s + 1] : channels === 4 ? line[s + 3] : 255;
    }
  }
  return {width, height, rgba};
}
