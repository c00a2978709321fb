// Files between the player's disk and the programs' folder: Import (sprite
// sets, GZORB.DAT, the key map GZKEYS.TXT, replays, or an archive of them), Export of one file and Export
// all, which downloads every file in one ZIP archive, a backup that Import
// restores. Every kind of file has a bound, far above what the programs
// need, and a file over it is refused before anything of it is read or
// unpacked.
"use strict";

const GzorbTransfer = (() => {
  const ARCHIVE_NAME = "gzorb-files.zip";
  const SETTINGS = "GZORB.DAT";
  const KEY_MAP = "GZKEYS.TXT";
  // The GZORB.DAT an import replaced, kept for Undo import. No program
  // reads it.
  const REPLACED = "GZORB.OLD";
  const REPLAY = "a replay";
  const KiB = 1024;
  const MiB = 1024 * KiB;
  // `used`: the bytes the programs read; the rest only travels with the
  // file when a program saves it again.
  const KINDS = [
    {what: "a sprite set", bound: 64 * KiB, used: 3406, is: (upper) => upper.endsWith(".GZB")},
    {what: SETTINGS, bound: 64 * KiB, used: 768, is: (upper) => upper === SETTINGS},
    // Text: a cut one would be refused, so it is never cut.
    {what: "a key map", bound: 64 * KiB, used: 64 * KiB, is: (upper) => upper === KEY_MAP},
    // Some 30 KB an hour of play; a replay is read whole.
    {what: REPLAY, bound: 1 * MiB, used: 1 * MiB, is: (upper) => upper.endsWith(".GZR")},
  ];
  // Both the archive's own size and what its game files unpack to.
  const ARCHIVE_BOUND = 4 * MiB;
  const WRONG_KIND = "not a sprite set, .GZB, GZORB.DAT, GZKEYS.TXT or a replay, .gzr";

  function kindOf(name) {
    const upper = name.toUpperCase();
    return /^[^\\/\0]+$/.test(name) && !name.startsWith(".") ? KINDS.find((kind) => kind.is(upper)) : undefined;
  }

  function sizeText(bytes) {
    const [unit, scale] = bytes >= 1024 * MiB ? ["GiB", 1024 * MiB] : bytes >= MiB ? ["MiB", MiB] : bytes >= KiB ? ["KiB", KiB] : ["bytes", 1];
    return `${Math.round((bytes / scale) * 10) / 10} ${unit}`;
  }

  function overBound(kind, bytes) {
    return `${sizeText(bytes)}, and ${kind.what} may take ${sizeText(kind.bound)}`;
  }

  // A file the browser's storage kept from before these bounds: one over
  // its bound is cut to the bytes the programs read. Returns the bytes to
  // keep (a view of `bytes`).
  function fitStored(name, bytes) {
    const kind = kindOf(name);
    return kind && bytes.length > kind.bound ? bytes.subarray(0, kind.used) : bytes;
  }

  // What the player can be told of fitStored's cuts.
  function sayCut(cuts) {
    return cuts.map(({name, length}) => {
      const kind = kindOf(name);
      return `${name} held ${overBound(kind, length)}: it is cut to the ${kind.used} bytes the programs read`;
    }).join("; ");
  }

  function sameBytes(a, b) {
    return a.length === b.length && a.every((byte, i) => byte === b[i]);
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

  // The game files a chosen file brings: each {name, bytes} into `taken`,
  // each {name, why} refused into `refused`.
  async function gather(file, taken, refused) {
    if (!file.name.toUpperCase().endsWith(".ZIP")) {
      const kind = kindOf(file.name);
      if (!kind) {
        refused.push({name: file.name, why: WRONG_KIND});
      } else if (file.size > kind.bound) {
        refused.push({name: file.name, why: overBound(kind, file.size)});
      } else {
        taken.push({name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
      }
      return;
    }
    if (file.size > ARCHIVE_BOUND) {
      refused.push({name: file.name, why: `${sizeText(file.size)}, and an archive may take ${sizeText(ARCHIVE_BOUND)}`});
      return;
    }
    let inside;
    try {
      inside = GzorbZip.entries(new Uint8Array(await file.arrayBuffer()));
    } catch (e) {
      refused.push({name: file.name, why: e.message});
      return;
    }
    const wanted = [];
    for (const entry of inside) {
      const kind = kindOf(entry.name);
      if (!kind) {
        refused.push({name: entry.name, why: WRONG_KIND});
      } else if (entry.size > kind.bound) {
        refused.push({name: entry.name, why: overBound(kind, entry.size)});
      } else {
        wanted.push(entry);
      }
    }
    const total = wanted.reduce((sum, entry) => sum + entry.size, 0);
    if (total > ARCHIVE_BOUND) {
      refused.push({name: file.name, why: `its game files unpack to ${sizeText(total)}, and an archive's may to ${sizeText(ARCHIVE_BOUND)}`});
      return;
    }
    for (const entry of wanted) {
      try {
        taken.push({name: entry.name, bytes: await GzorbZip.unpack(entry)});
      } catch (e) {
        refused.push({name: entry.name, why: e.message});
      }
    }
  }

  // "A, B (why); C (other why)": the refused names, grouped by reason.
  function refusedText(refused) {
    const byWhy = new Map();
    for (const {name, why} of refused) {
      byWhy.set(why, [...(byWhy.get(why) || []), name]);
    }
    return [...byWhy].map(([why, names]) => `${names.join(", ")} (${why})`).join("; ");
  }

  // The page's import and export. Files chosen before the programs' folder
  // is there wait for it; `say(text, isError)` is the status line;
  // `keyMapChanged()` puts an imported key map in force and gives why it is
  // refused, or ""; `onListed()` follows each new list of the files.
  function setUp({program, say, keyMapChanged = () => "", onListed = () => {}}) {
    const exportName = document.getElementById("exportName");
    const importFile = document.getElementById("importFile");
    const undoImport = document.getElementById("undoImport");
    const question = document.getElementById("replaceScores");
    // Set by attach: {FS, directory, persist, onChange}, and the game's
    // replays where the page keeps them apart: replays {directory, persist}.
    let folder = null;
    let running = false;
    let waiting = [];
    let cannotRun = null;

    // The folder a file of this name belongs in.
    const home = (name) => (folder.replays && kindOf(name)?.what === REPLAY ? folder.replays : folder);
    const path = (name) => `${home(name).directory}/${name}`;
    const exists = (name) => folder.FS.analyzePath(path(name)).exists;

    // The game files, and with `replays` the replays kept apart too.
    function names({replays = true} = {}) {
      const upper = (name) => name.toUpperCase();
      const homes = folder.replays && replays ? [folder, folder.replays] : [folder];
      return homes.flatMap(({directory}) => folder.FS.readdir(directory).filter((name) => kindOf(name) &&
          home(name).directory === directory && folder.FS.isFile(folder.FS.stat(path(name)).mode)))
        .sort((a, b) => (upper(a) < upper(b) ? -1 : upper(a) > upper(b) ? 1 : 0));
    }

    function refresh() {
      if (!folder) {
        return;
      }
      const chosen = exportName.value;
      exportName.replaceChildren(...names().map((name) => new Option(name, name, false, name === chosen)));
      undoImport.hidden = !exists(REPLACED);
      onListed();
    }

    // The name a program would find for `name`: the existing spelling when a
    // file of that name in any letter case is there.
    function entryFor(name) {
      const upper = name.toUpperCase();
      return folder.FS.readdir(home(name).directory).find((entry) => entry.toUpperCase() === upper) || name;
    }

    // As the programs write: a temporary file, renamed over the old one.
    function write(name, bytes) {
      const temp = `${home(name).directory}/.gzorb-import`;
      folder.FS.writeFile(temp, bytes);
      folder.FS.rename(temp, path(name));
    }

    // Resolves true when the player lets GZORB.DAT replace the scores and
    // settings the folder holds.
    function askToReplace() {
      return new Promise((answer) => {
        question.addEventListener("close", () => answer(question.returnValue === "replace"), {once: true});
        question.returnValue = "";
        question.showModal();
      });
    }

    // Every file that can be taken is taken and persisted, whatever else
    // is refused; the status line names both. A GZORB.DAT that would
    // replace other scores is taken only when the player says so, and the
    // one it replaces is kept for Undo import.
    async function importFiles(chosen) {
      const gathered = [];
      const refused = [];
      for (const file of chosen) {
        await gather(file, gathered, refused);
      }
      // The same name twice: the last one is what would stay.
      const byName = new Map(gathered.map((file) => [file.name.toUpperCase(), file]));
      const settings = byName.get(SETTINGS);
      byName.delete(SETTINGS);
      let settingsNote = "";
      if (settings) {
        const current = exists(entryFor(SETTINGS)) ? folder.FS.readFile(path(entryFor(SETTINGS))) : null;
        if (current && !sameBytes(current, settings.bytes) && !(await askToReplace())) {
          refused.push({name: settings.name, why: "you kept your scores and settings", chosen: true});
        } else {
          if (current && !sameBytes(current, settings.bytes)) {
            write(REPLACED, current);
          } else if (!current && exists(REPLACED)) {
            folder.FS.unlink(path(REPLACED));
          }
          byName.set(SETTINGS, settings);
          const which = byName.size > 1 ? SETTINGS : "it";
          settingsNote = program === "gzorb" ? `: the game takes ${which} when it next starts (reload the page)`
                                             : `: the game takes ${which} when it next starts`;
        }
      }
      const taken = [];
      for (const {name, bytes} of byName.values()) {
        const entry = entryFor(name);
        write(entry, bytes);
        taken.push(entry);
      }
      const note = refused.length ? `; not taken: ${refusedText(refused)}` : "";
      for (const kept of new Set(taken.map(home))) {
        if (!(await kept.persist())) {
          folder.onChange();
          return;
        }
      }
      folder.onChange();
      const keyMapNote = byName.has(KEY_MAP) ? keyMapChanged() : "";
      say(taken.length ? `Imported ${taken.join(", ")}${settingsNote}${note}${keyMapNote ? `; ${keyMapNote}` : ""}`
                       : `Nothing imported${note}`,
          refused.some((file) => !file.chosen) || Boolean(keyMapNote));
    }

    async function undo() {
      if (!folder || !exists(REPLACED)) {
        return;
      }
      write(entryFor(SETTINGS), folder.FS.readFile(path(REPLACED)));
      folder.FS.unlink(path(REPLACED));
      if (await folder.persist()) {
        say(`${SETTINGS} is back as it was before the import: the game takes it when it next starts`);
      }
      folder.onChange();
    }

    const run = (chosen) => importFiles(chosen).catch((e) => say(`Import failed: ${e.message || e}`, true));

    importFile.addEventListener("change", () => {
      const chosen = [...importFile.files];
      importFile.value = "";
      if (cannotRun) {
        say(`Nothing imported: ${cannotRun}`, true);
      } else if (running) {
        run(chosen);
      } else {
        waiting.push(...chosen);
        say(`${waiting.map((file) => file.name).join(", ")}: imported once ${program} has started`);
      }
    });
    undoImport.addEventListener("click", () => undo().catch((e) => say(`Undo failed: ${e.message || e}`, true)));
    exportName.addEventListener("focus", refresh);
    exportName.addEventListener("pointerdown", refresh);

    return {
      // The programs' folder, filled from the browser's storage by the time
      // ready() is called; `persist()` resolves true when the folder
      // reached the storage.
      attach(programsFolder) {
        folder = programsFolder;
      },
      // The program runs: files chosen meanwhile are imported now.
      ready() {
        running = true;
        refresh();
        if (waiting.length) {
          run(waiting);
          waiting = [];
        }
      },
      // The program will not run, so nothing chosen can be kept.
      cannotStart(why) {
        if (running) {
          return;
        }
        cannotRun = why;
        if (waiting.length) {
          say(`Not imported: ${waiting.map((file) => file.name).join(", ")} (${why})`, true);
          waiting = [];
        }
      },
      refreshExportList: refresh,
      exportChosen() {
        refresh();
        const name = exportName.value;
        if (!name) {
          say("No file to export yet", true);
          return;
        }
        download(name, new Blob([folder.FS.readFile(path(name))], {type: "application/octet-stream"}));
        say(`Exported ${name}`);
      },
      // The programs' folder; replays are exported one at a time.
      exportAll() {
        const all = folder ? names({replays: false}) : [];
        if (all.length === 0) {
          say("No file to export yet", true);
          return;
        }
        download(ARCHIVE_NAME, GzorbZip.zip(all.map((name) => ({
          name,
          bytes: folder.FS.readFile(path(name)),
          modified: folder.FS.stat(path(name)).mtime,
        }))));
        say(`Exported ${all.length} files in ${ARCHIVE_NAME}`);
      },
    };
  }

  return {setUp, fitStored, sayCut, download};
})();
