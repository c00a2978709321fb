// Files between the player's disk and the programs' folder: Import (sprite
// sets, GZORB.DAT, or an archive of them), Export of one file and Export
// all, which downloads every file in one ZIP archive, a backup that Import
// restores.
"use strict";

const GzorbTransfer = (() => {
  const ARCHIVE_NAME = "gzorb-files.zip";

  function keptName(name) {
    const upper = name.toUpperCase();
    return /^[^\\/\0]+$/.test(name) && !name.startsWith(".") && (upper.endsWith(".GZB") || upper === "GZORB.DAT");
  }

  // ---- ZIP, stored entries written, stored or deflated ones read ---------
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
      local.setUint32(0, 0x04034B50, true);
      local.setUint16(4, 20, true);
      local.setUint16(10, time, true);
      local.setUint16(12, date, true);
      local.setUint32(14, crc, true);
      local.setUint32(18, bytes.length, true);
      local.setUint32(22, bytes.length, true);
      local.setUint16(26, nameBytes.length, true);
      parts.push(new Uint8Array(local.buffer), nameBytes, bytes);
      const entry = new DataView(new ArrayBuffer(46));
      entry.setUint32(0, 0x02014B50, true);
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
    end.setUint32(0, 0x06054B50, true);
    end.setUint16(8, files.length, true);
    end.setUint16(10, files.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, new Uint8Array(end.buffer)], {type: "application/zip"});
  }

  async function inflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The archive's files, read from its central directory; throws with a
  // reason when it is no ZIP archive this page can read.
  async function unzip(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    let end = -1;
    for (let i = bytes.length - 22; i >= Math.max(0, bytes.length - 22 - 65535); --i) {
      if (view.getUint32(i, true) === 0x06054B50) {
        end = i;
        break;
      }
    }
    if (end < 0) {
      throw new Error("not a ZIP archive");
    }
    const count = view.getUint16(end + 10, true);
    let at = view.getUint32(end + 16, true);
    const files = [];
    for (let n = 0; n < count; ++n) {
      if (at + 46 > bytes.length || view.getUint32(at, true) !== 0x02014B50) {
        throw new Error("a damaged ZIP archive");
      }
      const method = view.getUint16(at + 10, true);
      const crc = view.getUint32(at + 16, true);
      const packed = view.getUint32(at + 20, true);
      const nameLength = view.getUint16(at + 28, true);
      const extra = view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
      const local = view.getUint32(at + 42, true);
      const name = new TextDecoder().decode(bytes.subarray(at + 46, at + 46 + nameLength));
      at += 46 + nameLength + extra;
      if (name.endsWith("/")) {
        continue;
      }
      const start = local + 30 + view.getUint16(local + 26, true) + view.getUint16(local + 28, true);
      const data = bytes.subarray(start, start + packed);
      if (method !== 0 && method !== 8) {
        throw new Error(`${name} is packed in a way this page cannot read`);
      }
      const content = method === 0 ? data.slice() : await inflate(data);
      if (crc32(content) !== crc) {
        throw new Error(`${name} is damaged in the archive`);
      }
      files.push({name, bytes: content});
    }
    return files;
  }

  // Hands `blob` to the browser as a download called `name` (exports, and
  // the page's screenshots).
  function download(name, blob) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // `FS` and `directory`: the programs' folder; `persist()` resolves true
  // when the folder reached the browser's storage; `say(text, isError)`.
  function setUp({FS, directory, persist, say, onChange}) {
    const exportName = document.getElementById("exportName");

    function names() {
      const upper = (name) => name.toUpperCase();
      return FS.readdir(directory)
        .filter((name) => keptName(name) && FS.isFile(FS.stat(`${directory}/${name}`).mode))
        .sort((a, b) => (upper(a) < upper(b) ? -1 : upper(a) > upper(b) ? 1 : 0));
    }

    function refreshExportList() {
      const chosen = exportName.value;
      exportName.replaceChildren(...names().map((name) => new Option(name, name, false, name === chosen)));
    }

    // The name a program would find for `name`: the existing spelling when a
    // file of that name in any letter case is there.
    function entryFor(name) {
      const upper = name.toUpperCase();
      return FS.readdir(directory).find((entry) => entry.toUpperCase() === upper) || name;
    }

    // Every file that can be taken is taken and persisted, whatever else
    // is refused; the status line names both.
    async function importFiles(chosen) {
      const taken = [];
      const refused = [];
      for (const file of chosen) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        let inside = [{name: file.name, bytes}];
        if (file.name.toUpperCase().endsWith(".ZIP")) {
          try {
            inside = await unzip(bytes);
          } catch (e) {
            refused.push(`${file.name} (${e.message})`);
            continue;
          }
        }
        for (const {name, bytes: content} of inside) {
          if (!keptName(name)) {
            refused.push(name);
            continue;
          }
          // As the programs write: a temporary file, renamed over the old one.
          const temp = `${directory}/.gzorb-import`;
          FS.writeFile(temp, content);
          const entry = entryFor(name);
          FS.rename(temp, `${directory}/${entry}`);
          taken.push(entry);
        }
      }
      const note = refused.length ? `; not taken (only sprite sets, .GZB, and GZORB.DAT can be): ${refused.join(", ")}` : "";
      if (taken.length && !(await persist())) {
        onChange();
        return;
      }
      onChange();
      say(taken.length ? `Imported ${taken.join(", ")}${note}` : `Nothing imported${note}`, refused.length > 0);
    }

    const importFile = document.getElementById("importFile");
    importFile.addEventListener("change", () => {
      importFiles([...importFile.files]).catch((e) => say(`Import failed: ${e.message || e}`, true));
      importFile.value = "";
    });
    exportName.addEventListener("focus", refreshExportList);
    exportName.addEventListener("pointerdown", refreshExportList);

    return {
      refreshExportList,
      exportChosen() {
        refreshExportList();
        const name = exportName.value;
        if (!name) {
          say("No file to export yet", true);
          return;
        }
        download(name, new Blob([FS.readFile(`${directory}/${name}`)], {type: "application/octet-stream"}));
        say(`Exported ${name}`);
      },
      exportAll() {
        const all = names();
        if (all.length === 0) {
          say("No file to export yet", true);
          return;
        }
        download(ARCHIVE_NAME, zip(all.map((name) => ({
          name,
          bytes: FS.readFile(`${directory}/${name}`),
          modified: FS.stat(`${directory}/${name}`).mtime,
        }))));
        say(`Exported ${all.length} files in ${ARCHIVE_NAME}`);
      },
    };
  }

  return {setUp, zip, unzip, download};
})();
