// zip.js — reads the files of a .zip archive with the browser's own
// DecompressionStream.  Only stored and deflated entries;
// no encryption, no ZIP64.  The central directory is read first, so an
// archive whose files would exceed the budget is refused before anything
// is unpacked; every entry is then held to its declared size and checked
// against its CRC-32, so a damaged archive is found, never trusted.
"use strict";

const ShpZip = (() => {
  const CRC_TABLE = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    CRC_TABLE[n] = c >>> 0;
  }

  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }

  class ZipError extends Error {}

  // The end-of-central-directory record: in the last 64 KiB + 22 bytes.
  function findEnd(view) {
    const last = view.byteLength - 22;
    for (let at = last; at >= 0 && at >= last - 65535; at--) {
      if (view.getUint32(at, true) === 0x06054b50) return at;
    }
    throw new ZipError("not a zip archive (no central directory)");
  }

  // Why an entry's name cannot be a file of the scene folder, or "".
  function nameFault(name) {
    if (name.includes(0)) return "its name holds a NUL byte";
    let part = 0;
    for (let i = 0; i <= name.length; i++) {
      if (i < name.length && name[i] !== 0x2f) continue;
      if (i - part === 2 && name[part] === 0x2e && name[part + 1] === 0x2e)
        return 'its name leads out of the archive\'s folder (a ".." part)';
      part = i + 1;
    }
    return "";
  }

  // The entries as the central directory lists them; a name that could not
  // be a file of the scene folder refuses the archive.
  function listEntries(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const end = findEnd(view);
    const count = view.getUint16(end + 10, true);
    const size = view.getUint32(end + 12, true);
    let at = view.getUint32(end + 16, true);
    if (count === 0xffff || at === 0xffffffff) throw new ZipError("ZIP64 archives are not supported");
    if (at + size > end) throw new ZipError("the zip archive is damaged (central directory out of place)");
    const entries = [];
    for (let i = 0; i < count; i++) {
      if (at + 46 > end || view.getUint32(at, true) !== 0x02014b50)
        throw new ZipError("the zip archive is damaged (central directory entry " + (i + 1) + ")");
      const nameLength = view.getUint16(at + 28, true);
      const entry = {
        flags: view.getUint16(at + 8, true),
        method: view.getUint16(at + 10, true),
        crc: view.getUint32(at + 16, true),
        packed: view.getUint32(at + 20, true),
        size: view.getUint32(at + 24, true),
        local: view.getUint32(at + 42, true),
        name: bytes.slice(at + 46, at + 46 + nameLength),
      };
      at += 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      const fault = nameFault(entry.name);
      if (fault) throw new ZipError(new TextDecoder().decode(entry.name) + ": " + fault + ", so the archive is refused");
      const isFolder = entry.name.length > 0 && entry.name[entry.name.length - 1] === 0x2f;
      if (!isFolder) entries.push(entry);
    }
    return {view, entries};
  }

  // Packed data go into the stream in slices: deflate unpacks at most about
  // 1032 bytes from one byte, so a slice no longer than what the entry still
  // declares divided by that cannot unpack past it, and the shortest slice
  // gives at most 4 MiB beyond it before the size check sees it.  A large
  // entry goes in 64 KiB slices (29 MB packed in 450 steps instead of
  // 7,000), an entry that lies about its size soon in 4 KiB ones.
  const SHORTEST_SLICE = 4096, LONGEST_SLICE = 65536, MOST_PER_BYTE = 1032;
  const sliceFor = (left) => Math.max(SHORTEST_SLICE, Math.min(LONGEST_SLICE, Math.floor(left / MOST_PER_BYTE)));
  // left() tells how many bytes may still come out.
  function* slices(packed, left) {
    for (let at = 0; at < packed.length;) {
      const slice = sliceFor(left());
      yield packed.subarray(at, at + slice);
      at += slice;
    }
  }

  // The stream unpacks gzip, not bare deflate: the entry's data go in
  // between a gzip header and a trailer that holds the entry's CRC-32 and
  // size, so the browser's own inflater checks the CRC as it ends (a check
  // in script took longer than the unpacking itself).
  const GZIP_HEADER = Uint8Array.of(0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 255);
  function gzipTrailer(crc, size) {
    const t = new Uint8Array(8), view = new DataView(t.buffer);
    view.setUint32(0, crc, true);
    view.setUint32(4, size, true);
    return t;
  }

  // A stored entry's bytes as deflate blocks that are stored as well (at
  // most 65535 bytes each, after a 5-byte head), so that they go through
  // the same stream and check.
  function* storedBlocks(data) {
    for (let at = 0; ; at += 65535) {
      const length = Math.min(65535, data.length - at), last = at + length === data.length;
      yield Uint8Array.of(last ? 1 : 0, length & 0xff, length >> 8, ~length & 0xff, (~length >> 8) & 0xff);
      if (length) yield data.subarray(at, at + length);
      if (last) return;
    }
  }

  // The bytes an entry unpacks to, held to size and checked against crc
  // (format "gzip"; "deflate-raw" leaves the check out).  pieces(left)
  // gives the data to feed, left() how many bytes may still come out.  The
  // output is read as it comes, and the stream is cancelled as soon as it
  // passes size, so an entry that lies about its size costs little more
  // than it declared.  The bytes go once from the stream into the array
  // returned.
  async function unpack(format, pieces, size, crc) {
    const stream = new DecompressionStream(format);
    const writer = stream.writable.getWriter(), reader = stream.readable.getReader();
    const gzip = format === "gzip";
    const out = new Uint8Array(size);
    let filled = 0, stopped = false, fedAll = false;
    const feeding = (async () => {
      if (gzip) await writer.write(GZIP_HEADER);
      for (const piece of pieces(() => size - filled)) {
        if (stopped) return;
        await writer.write(piece);
      }
      fedAll = true;
      if (gzip) await writer.write(gzipTrailer(crc, size));
      await writer.close();
    })();
    feeding.catch(() => {});   // its failure shows in the reads too
    try {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        if (filled + value.length > size) throw new ZipError("longer than its declared size");
        out.set(value, filled);
        filled += value.length;
      }
      await feeding;
    } catch (e) {
      stopped = true;
      reader.cancel().catch(() => {});
      writer.abort().catch(() => {});
      if (e instanceof ZipError) throw e;
      // Every piece went in, then the trailer's check or the end of the
      // data failed: unpacked again without the check, the entry tells
      // which (a damaged entry is rare, and it is held to its size again).
      if (gzip && fedAll) {
        await unpack("deflate-raw", pieces, size);
        throw new ZipError("its CRC-32 does not match");
      }
      throw new ZipError("its compressed data are damaged");
    }
    if (filled !== size) throw new ZipError("shorter than its declared size");
    return out;
  }

  // [{path: Uint8Array (the name's bytes as stored), data: Uint8Array}];
  // throws ZipError with a message for the page.  onUnpacked, if given,
  // hears the bytes unpacked so far after each entry.
  async function unzip(bytes, budget, onUnpacked) {
    const {view, entries} = listEntries(bytes);
    let total = 0;
    for (const e of entries) total += e.size;
    if (total > budget)
      throw new ZipError("the zip archive would unpack to " + Math.ceil(total / 1048576) + " MiB, more than the " +
                         Math.floor(budget / 1048576) + " MiB the viewer may use");
    const files = [];
    let unpacked = 0;
    for (const e of entries) {
      const label = new TextDecoder().decode(e.name);
      if (e.flags & 1) throw new ZipError(label + ": encrypted entries are not supported");
      if (e.local + 30 > bytes.length || view.getUint32(e.local, true) !== 0x04034b50)
        throw new ZipError("the zip archive is damaged (" + label + ")");
      const start = e.local + 30 + view.getUint16(e.local + 26, true) + view.getUint16(e.local + 28, true);
      if (start + e.packed > bytes.length) throw new ZipError("the zip archive is cut short (" + label + ")");
      const packed = bytes.subarray(start, start + e.packed);
      let data;
      try {
        if (e.method === 0) {
          if (e.packed !== e.size) throw new ZipError("its sizes disagree");
          data = await unpack("gzip", () => storedBlocks(packed), e.size, e.crc);
        } else if (e.method === 8) {
          data = await unpack("gzip", (left) => slices(packed, left), e.size, e.crc);
        } else {
          throw new ZipError(label + ": compression method " + e.method + " is not supported");
        }
      } catch (err) {
        if (err instanceof ZipError && e.method !== 0 && e.method !== 8) throw err;
        if (err instanceof ZipError) throw new ZipError("the zip archive is damaged: " + label + ": " + err.message);
        throw err;
      }
      files.push({path: e.name, data});
      unpacked += data.length;
      if (onUnpacked) onUnpacked(unpacked);
    }
    return files;
  }

  // A zip archive of files ([{path, data}], path a string or its bytes):
  // stored entries, each with its CRC-32, the time 2000-01-01 00:00 (as
  // demo.zip has it), names marked UTF-8 where they are.
  function zip(files) {
    const encoder = new TextEncoder(), utf8 = new TextDecoder("utf-8", {fatal: true});
    const entries = files.map((f) => {
      const name = typeof f.path === "string" ? encoder.encode(f.path) : f.path;
      let isUtf8 = true;
      try {
        utf8.decode(name);
      } catch (e) {
        isUtf8 = false;
      }
      if (f.data.length >= 0xffffffff) throw new ZipError("a file of 4 GiB or more needs ZIP64");
      return {name, data: f.data, crc: crc32(f.data), flags: isUtf8 ? 0x800 : 0};
    });
    let size = 22;
    for (const e of entries) size += 30 + 46 + 2 * e.name.length + e.data.length;
    const out = new Uint8Array(size), view = new DataView(out.buffer);
    const DOS_DATE = (20 << 9) | (1 << 5) | 1;   // 2000-01-01
    const header = (at, e, central, offset) => {
      let p = at;
      view.setUint32(p, central ? 0x02014b50 : 0x04034b50, true);
      p += 4;
      if (central) {
        view.setUint16(p, 20, true);   // made by
        p += 2;
      }
      view.setUint16(p, 20, true);     // needed to extract: 2.0
      view.setUint16(p + 2, e.flags, true);
      view.setUint16(p + 4, 0, true);  // stored
      view.setUint16(p + 6, 0, true);  // time
      view.setUint16(p + 8, DOS_DATE, true);
      view.setUint32(p + 10, e.crc, true);
      view.setUint32(p + 14, e.data.length, true);
      view.setUint32(p + 18, e.data.length, true);
      view.setUint16(p + 22, e.name.length, true);
      view.setUint16(p + 24, 0, true); // extra
      p += 26;
      if (central) {
        view.setUint16(p, 0, true);    // comment
        view.setUint16(p + 2, 0, true);  // disk
        view.setUint16(p + 4, 0, true);  // internal attributes
        view.setUint32(p + 6, 0, true);  // external attributes
        view.setUint32(p + 10, offset, true);
        p += 14;
      }
      out.set(e.name, p);
      return p + e.name.length;
    };
    let at = 0;
    const offsets = [];
    for (const e of entries) {
      offsets.push(at);
      at = header(at, e, false, 0);
      out.set(e.data, at);
      at += e.data.length;
    }
    const directory = at;
    entries.forEach((e, i) => { at = header(at, e, true, offsets[i]); });
    if (entries.length > 0xfffe || directory > 0xfffffffe) throw new ZipError("the archive would need ZIP64");
    view.setUint32(at, 0x06054b50, true);
    view.setUint16(at + 8, entries.length, true);
    view.setUint16(at + 10, entries.length, true);
    view.setUint32(at + 12, at - directory, true);
    view.setUint32(at + 16, directory, true);
    return out;
  }

  return {unzip, zip, ZipError, crc32};
})();
