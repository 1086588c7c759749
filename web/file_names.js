// file_names.js — byte-exact file names in the module's file system.
//
// Scene files name their files as bytes, not necessarily UTF-8 (Latin-1 or
// code page 437 names are common).  Emscripten turns every C string into a
// JavaScript string on its way to the file system and back, and its UTF-8
// codec replaces bytes that are not UTF-8, so such a name would reach the
// file system as another name, and a directory listing would give back yet
// other bytes.  These replacements keep every byte: valid UTF-8 decodes as
// before; a byte that is not part of a valid sequence becomes the lone
// surrogate U+DC00 + byte, which the encoder turns back into that byte
// (the "surrogateescape" of other systems).  Linked with --post-js.

UTF8ArrayToString = function (heap, idx, maxBytesToRead) {
  const end = maxBytesToRead === undefined ? heap.length : Math.min(heap.length, idx + maxBytesToRead);
  let out = "";
  const continuation = (at) => at < end && (heap[at] & 0xc0) === 0x80;
  while (idx < end && heap[idx]) {
    const b = heap[idx];
    let code = -1, length = 1;
    if (b < 0x80) {
      code = b;
    } else if (b >= 0xc2 && b <= 0xdf && continuation(idx + 1)) {
      code = ((b & 0x1f) << 6) | (heap[idx + 1] & 0x3f);
      length = 2;
    } else if (b >= 0xe0 && b <= 0xef && continuation(idx + 1) && continuation(idx + 2)) {
      code = ((b & 0x0f) << 12) | ((heap[idx + 1] & 0x3f) << 6) | (heap[idx + 2] & 0x3f);
      length = 3;
      if (code < 0x800 || (code >= 0xd800 && code <= 0xdfff)) code = -1;   // overlong, surrogate
    } else if (b >= 0xf0 && b <= 0xf4 && continuation(idx + 1) && continuation(idx + 2) && continuation(idx + 3)) {
      code = ((b & 0x07) << 18) | ((heap[idx + 1] & 0x3f) << 12) | ((heap[idx + 2] & 0x3f) << 6) | (heap[idx + 3] & 0x3f);
      length = 4;
      if (code < 0x10000 || code > 0x10ffff) code = -1;
    }
    if (code < 0) {
      out += String.fromCharCode(0xdc00 + b);
      idx += 1;
    } else {
      out += String.fromCodePoint(code);
      idx += length;
    }
  }
  return out;
};

// The bytes of one code point of str at i: [bytes, code units used].
function fileNameBytes(str, i) {
  const u = str.charCodeAt(i);
  if (u >= 0xdc80 && u <= 0xdcff) return [[u - 0xdc00], 1];   // an escaped byte
  const c = str.codePointAt(i);
  if (c >= 0xd800 && c <= 0xdfff) return [[0xef, 0xbf, 0xbd], 1];   // another lone surrogate: U+FFFD
  if (c < 0x80) return [[c], 1];
  if (c < 0x800) return [[0xc0 | (c >> 6), 0x80 | (c & 63)], 1];
  if (c < 0x10000) return [[0xe0 | (c >> 12), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63)], 1];
  return [[0xf0 | (c >> 18), 0x80 | ((c >> 12) & 63), 0x80 | ((c >> 6) & 63), 0x80 | (c & 63)], 2];
}

stringToUTF8Array = function (str, heap, outIdx, maxBytesToWrite) {
  if (!(maxBytesToWrite > 0)) return 0;
  const start = outIdx, last = outIdx + maxBytesToWrite - 1;
  for (let i = 0; i < str.length;) {
    const [bytes, units] = fileNameBytes(str, i);
    if (outIdx + bytes.length > last) break;
    for (const b of bytes) heap[outIdx++] = b;
    i += units;
  }
  heap[outIdx] = 0;
  return outIdx - start;
};

lengthBytesUTF8 = function (str) {
  let length = 0;
  for (let i = 0; i < str.length;) {
    const [bytes, units] = fileNameBytes(str, i);
    length += bytes.length;
    i += units;
  }
  return length;
};

// Writes one file of a scene into folder (an absolute path of the module's
// file system): path relative to it, "/" between folders, as bytes (not
// necessarily UTF-8).  The file system keeps data itself, not a copy, so a
// scene's files are held once.  Returns "" or why the name cannot be
// stored: a ".." part would leave the folder, an empty name names nothing.
Module.storeFile = function (folder, path, data) {
  const parts = [];
  let from = 0;
  for (let i = 0; i <= path.length; i++) {
    if (i < path.length && path[i] !== 0x2f) continue;
    const part = path.subarray(from, i);
    from = i + 1;
    if (part.length === 2 && part[0] === 0x2e && part[1] === 0x2e) return "a \"..\" part would leave the scene folder";
    if (part.includes(0)) return "a name with a NUL byte";
    if (part.length && !(part.length === 1 && part[0] === 0x2e)) parts.push(UTF8ArrayToString(part, 0, part.length));
  }
  if (!parts.length) return "an empty name";
  const name = parts.pop();
  let dir = folder;
  try {
    for (const p of parts) {
      dir += "/" + p;
      if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
    }
    // Own only a whole buffer: a view would keep all of its buffer alive.
    const whole = data.byteOffset === 0 && data.byteLength === data.buffer.byteLength;
    FS.writeFile(dir + "/" + name, data, {canOwn: whole});
  } catch (e) {
    return "a file and a folder of the same name";
  }
  return "";
};

// The bytes of a name of the file system, as the C side has them.
Module.nameBytes = function (name) {
  const bytes = new Uint8Array(lengthBytesUTF8(name) + 1);
  stringToUTF8Array(name, bytes, 0, bytes.length);
  return bytes.subarray(0, bytes.length - 1);
};
