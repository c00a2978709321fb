// ZIP archives: written with stored entries (Export all), read with stored
// or deflated ones (Import). Reading unpacks an entry only when asked, and
// never past the size the archive gives it, so an archive that unpacks to
// far more than it says costs no more than one that tells the truth.
"use strict";

const GzorbZip = (() => {
  const LOCAL = 0x04034B50;
  const CENTRAL = 0x02014B50;
  const END = 0x06054B50;
  // Packed bytes handed to the unpacker at a time: deflate makes at most
  // about a thousand times as much of them, so each step stays small
  // whatever the data says.
  const STEP = 1024;

  const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) {
        c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
      }
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let crc = 0xFFFFFFFF;
    for (const byte of bytes) {
      crc = CRC_TABLE[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
    }
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  // DOS date and time of a Date, as ZIP keeps them.
  function dosTime(date) {
    return {
      time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
      date: (Math.max(date.getFullYear() - 1980, 0) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
    };
  }

  function zip(files) {
    const parts = [];
    const central = [];
    let offset = 0;
    for (const {name, bytes, modified} of files) {
      const nameBytes = new TextEncoder().encode(name);
      const crc = crc32(bytes);
      const {time, date} = dosTime(modified || new Date());
      const local = new DataView(new ArrayBuffer(30));
      local.setUint32(0, LOCAL, true);
      local.setUint16(4, 20, true);
      local.setUint16(10, time, true);
      local.setUint16(12, date, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, bytes.length, true);
      local.setUint32(22, bytes.length, true);
      local.setUint16(26, nameBytes.length, true);
      parts.push(new Uint8Array(local.buffer), nameBytes, bytes);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, CENTRAL, true);
      entry.setUint16(4, 20, true);
      entry.setUint16(6, 20, true);
      entry.setUint16(12, time, true);
      entry.setUint16(14, date, true);
      entry.setUint32(16, crc, true);
      entry.setUint32(20, bytes.length, true);
      entry.setUint32(24, bytes.length, true);
      entry.setUint16(28, nameBytes.length, true);
      entry.setUint32(42, offset, true);
      central.push(new Uint8Array(entry.buffer), nameBytes);
      offset += 30 + nameBytes.length + bytes.length;
    }
    const centralSize = central.reduce((sum, part) => sum + part.length, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, END, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], {type: "application/zip"});
  }

  // The archive's files (folders left out) as its central directory lists
  // them: {name, size, ...}, size being what the archive says the file
  // unpacks to. Nothing is unpacked here. Throws with a reason when it is
  // no ZIP archive this page can read.
  function entries(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const damaged = () => new Error("a damaged ZIP archive");
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); --i) {
      if (view.getUint32(i, true) === END) {
        end = i;
        break;
      }
    }
    if (end < 0) {
      throw new Error("not a ZIP archive");
    }
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const found = [];
    for (let n = 0; n < count; ++n) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== CENTRAL) {
        throw damaged();
      }
      const flags = view.getUint16(at + 8, true);
      const method = view.getUint16(at + 10, true);
      const crc = view.getUint32(at + 16, true);
      const packed = view.getUint32(at + 20, true);
      const size = view.getUint32(at + 24, true);
      const nameLength = view.getUint16(at + 28, true);
      const extra = view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + nameLength + extra;
      if (name.endsWith("/")) {
        continue;
      }
      if (local + 30 > bytes.length || view.getUint32(local, true) !== LOCAL) {
        throw damaged();
      }
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      if (start + packed > bytes.length) {
        throw damaged();
      }
      found.push({name, size, method, crc, encrypted: (flags & 1) !== 0, data: bytes.subarray(start, start + packed)});
    }
    return found;
  }

  // Unpacks deflated `data` into at most `size` bytes; false when it makes
  // more, which is found as soon as it does.
  async function inflate(data, size) {
    const stream = new DecompressionStream("deflate-raw");
    const writer = stream.writable.getWriter();
    const reader = stream.readable.getReader();
    const out = new Uint8Array(size);
    let length = 0;
    let stopped = false;
    // Fed a step at a time as the reader takes the output, so a step's
    // output is all that is ever waiting.
    const feeding = (async () => {
      for (let at = 0; at < data.length && !stopped; at += STEP) {
        await writer.ready;
        if (!stopped) {
          writer.write(data.subarray(at, at + STEP)).catch(() => {});
        }
      }
      if (!stopped) {
        await writer.close();
      }
    })().catch(() => {});
    try {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) {
          break;
        }
        if (length + value.length > size) {
          stopped = true;
          reader.cancel().catch(() => {});
          writer.abort().catch(() => {});
          return false;
        }
        out.set(value, length);
        length += value.length;
      }
    } catch (e) {
      throw new Error("damaged in the archive");
    } finally {
      await feeding;
    }
    return length === size ? out : null;
  }

  // The bytes of an entry, exactly as many as the archive says; throws with
  // a reason when they cannot be had (more than that, damaged, or packed in
  // a way this page cannot read).
  async function unpack(entry) {
    if (entry.encrypted || (entry.method !== 0 && entry.method !== 8)) {
      throw new Error("packed in a way this page cannot read");
    }
    const content = entry.method === 0 ? (entry.data.length === entry.size ? entry.data.slice() : null)
                                      : await inflate(entry.data, entry.size);
    if (content === false) {
      throw new Error(`unpacks to more than the ${entry.size} bytes the archive gives it`);
    }
    if (content === null || crc32(content) !== entry.crc) {
      throw new Error("damaged in the archive");
    }
    return content;
  }

  return {zip, entries, unpack};
})();
