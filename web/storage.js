// Keeps the programs' folder in the browser's IndexedDB. The programs work
// on a copy in memory; every change they make is passed on here and
// waited for, and a change the browser refuses (no room, storage blocked or
// cleared, a transaction aborted, no answer at all) is reported as the
// program's failed write within a few seconds, and taken back from the copy
// so that it shows what is stored. The records keep the layout the site
// used before (one per file, keyed by its path), so earlier saves load.
"use strict";

const GzorbStorage = (() => {
  const DB_NAME = "/gzorb";
  const DB_VERSION = 21;
  const STORE = "FILE_DATA";
  // Past this the browser is taken not to answer; a refusal comes in
  // milliseconds.
  const ANSWER_MS = 5000;
  // The Web Lock every tab's program takes for its folder.
  const LOCK = "gzorb-files";

  // What a player can make of a refusal.
  function reason(error) {
    const name = error && error.name;
    if (name === "QuotaExceededError") {
      return "the browser's storage for this site is full";
    }
    if (name === "SecurityError" || name === "InvalidAccessError" || name === "Blocked") {
      return "this browser does not let the site keep files (site data is blocked)";
    }
    if (name === "Timeout") {
      return "the browser's storage did not answer";
    }
    if (name === "InvalidStateError" || name === "Closed") {
      return "the browser closed its storage for this site";
    }
    return `the browser's storage refused it (${(error && (error.message || name)) || "no reason given"})`;
  }

  function failure(name, message) {
    const error = new Error(message || name);
    error.name = name;
    return error;
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) {
      return false;
    }
    for (let i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) {
        return false;
      }
    }
    return true;
  }

  function sameEntry(a, b) {
    return a && b && a.mode === b.mode && sameBytes(a.contents, b.contents);
  }

  class Storage {
    // `FS` is the programs' file system, `directory` their folder in it;
    // `onChange` runs when another tab's change reached the copy;
    // `fit(name, bytes)` gives the part of a stored file to take (a view);
    // `database` is the one it is kept in.
    constructor(FS, directory, onChange, fit = (name, bytes) => bytes, database = DB_NAME) {
      this.FS = FS;
      this.directory = directory;
      this.onChange = onChange;
      this.fit = fit;
      this.database = database;
      // The files load() found over what `fit` takes: {name, length}.
      this.cut = [];
      // What the database holds, as far as this tab knows: name -> entry.
      this.stored = new Map();
      // False when the database may hold something else (never read, or
      // closed by the browser since): the next persist writes everything.
      this.storedKnown = false;
      this.db = null;
      // Ends this tab's hold on the folder, while it has one.
      this.letGoHold = null;
      this.channel = null;
      try {
        this.channel = new BroadcastChannel(database === DB_NAME ? "gzorb-files" : `gzorb-files${database}`);
        this.channel.onmessage = (event) => this.takeOthersChange(event.data);
      } catch (e) {
        // None in this browser, or refused with the site's data (Firefox
        // with site data blocked): no other tab can store anything then.
      }
    }

    open() {
      if (this.db) {
        return Promise.resolve(this.db);
      }
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(failure("Timeout")), ANSWER_MS);
        const done = (f, value) => {
          clearTimeout(timer);
          f(value);
        };
        let request;
        try {
          if (!window.indexedDB) {
            throw failure("Blocked");
          }
          request = indexedDB.open(this.database, DB_VERSION);
        } catch (e) {
          done(reject, e);
          return;
        }
        request.onupgradeneeded = () => {
          const store = request.result.objectStoreNames.contains(STORE)
            ? request.transaction.objectStore(STORE)
            : request.result.createObjectStore(STORE);
          if (!store.indexNames.contains("timestamp")) {
            store.createIndex("timestamp", "timestamp", {unique: false});
          }
        };
        request.onerror = () => done(reject, request.error);
        request.onblocked = () => {};
        request.onsuccess = () => {
          const db = request.result;
          // Cleared or evicted under us: what it holds is no longer known.
          const lost = () => {
            if (this.db === db) {
              this.db = null;
              this.storedKnown = false;
            }
          };
          db.onclose = lost;
          db.onversionchange = () => {
            lost();
            db.close();
          };
          this.db = db;
          done(resolve, db);
        };
      });
    }

    path(name) {
      return `${this.directory}/${name}`;
    }

    // The plain files of the folder (a save's temporary, a dot file, is no
    // saved file): name -> entry.
    working() {
      const files = new Map();
      for (const name of this.FS.readdir(this.directory)) {
        if (name.startsWith(".")) {
          continue;
        }
        const stat = this.FS.stat(this.path(name));
        if (this.FS.isFile(stat.mode)) {
          files.set(name, {contents: this.FS.readFile(this.path(name)), mode: stat.mode, timestamp: stat.mtime});
        }
      }
      return files;
    }

    put(name, entry) {
      this.FS.writeFile(this.path(name), entry.contents);
      this.FS.chmod(this.path(name), entry.mode);
      const time = new Date(entry.timestamp).getTime();
      this.FS.utime(this.path(name), time, time);
    }

    // Fills the folder from the database. Resolves to null, or to the
    // reason the saved files could not be read (the folder then starts
    // empty and every save reports its failure). The files `fit` cut are
    // stored cut by the next persist.
    async load() {
      try {
        const entries = await this.readStored(await this.open());
        for (const [name, entry] of entries) {
          this.put(name, entry);
          if (entry.storedLength !== entry.contents.length) {
            this.cut.push({name, length: entry.storedLength});
          }
        }
        this.stored = entries;
        this.storedKnown = true;
        for (const {name} of this.cut) {
          this.stored.delete(name);
        }
        return null;
      } catch (e) {
        return reason(e);
      }
    }

    // What the database holds for the folder: name -> entry.
    readStored(db) {
      return new Promise((resolve, reject) => {
        const found = new Map();
        const transaction = db.transaction([STORE], "readonly");
        const prefix = this.directory + "/";
        transaction.objectStore(STORE).openCursor().onsuccess = (event) => {
          const cursor = event.target.result;
          if (!cursor) {
            return;
          }
          const key = String(cursor.key);
          const name = key.slice(prefix.length);
          const value = cursor.value;
          if (key.startsWith(prefix) && !name.includes("/") && value && value.contents && this.FS.isFile(value.mode)) {
            const whole = ArrayBuffer.isView(value.contents) ? value.contents : new Uint8Array(value.contents);
            found.set(name, {contents: new Uint8Array(this.fit(name, whole)), mode: value.mode, timestamp: value.timestamp,
                             storedLength: whole.length});
          }
          cursor.continue();
        };
        transaction.oncomplete = () => resolve(found);
        transaction.onabort = () => reject(transaction.error || failure("AbortError"));
      });
    }

    // Holds the folder against the other tabs (each holds it for its own
    // read, merge and write; see the programs' Files::hold) and brings the
    // copy up to what the database holds, since another tab's last change
    // may be stored before its message about it arrives. Resolves to
    // false when the browser has no locks or the other holder kept it
    // past `waitMs`; the caller then goes on without.
    async hold(waitMs) {
      let held = false;
      if (navigator.locks) {
        const giveUp = new AbortController();
        const timer = setTimeout(() => giveUp.abort(), waitMs);
        held = await new Promise((granted) => {
          navigator.locks.request(LOCK, {signal: giveUp.signal}, () => {
            granted(true);
            return new Promise((letGo) => {
              this.letGoHold = letGo;
            });
          }).catch(() => granted(false));
        });
        clearTimeout(timer);
      }
      await this.refresh();
      return held;
    }

    letGo() {
      if (this.letGoHold) {
        this.letGoHold();
        this.letGoHold = null;
      }
    }

    // Takes what other tabs stored since this one last heard of it.
    async refresh() {
      if (!this.storedKnown) {
        return;
      }
      try {
        const entries = await this.readStored(await this.open());
        const puts = [...entries].filter(([name, entry]) => !sameEntry(entry, this.stored.get(name)));
        const deletes = [...this.stored.keys()].filter((name) => !entries.has(name));
        if (puts.length > 0 || deletes.length > 0) {
          this.takeOthersChange({puts, deletes});
        }
      } catch (e) {
        // The copy stays as it is; the write that follows reports what the
        // storage does.
      }
    }

    // Writes the folder's changes since the last persist in one
    // transaction, which the browser keeps whole or not at all. The
    // transaction is made before this returns, so a page that is going
    // away has it on its way. Resolves to null, or to the reason.
    persist() {
      const working = this.working();
      const once = () => {
        if (this.db) {
          try {
            return this.write(this.db, working);
          } catch (e) {
            if (e.name !== "InvalidStateError") {
              return Promise.reject(e);
            }
            // Closed by the browser before it told us: after eviction
            // everything is written afresh.
            this.db = null;
            this.storedKnown = false;
          }
        }
        return this.open().then((db) => this.write(db, working));
      };
      return once().then(() => null, reason);
    }

    write(db, working) {
      const everything = !this.storedKnown;
      const puts = [...working].filter(([name, entry]) => everything || !sameEntry(entry, this.stored.get(name)));
      const deletes = everything ? [] : [...this.stored.keys()].filter((name) => !working.has(name));
      if (puts.length === 0 && deletes.length === 0 && !everything) {
        return Promise.resolve();
      }
      // Throws at once when the connection is gone (caught by the caller).
      const transaction = db.transaction([STORE], "readwrite");
      const store = transaction.objectStore(STORE);
      if (everything) {
        store.clear();
      }
      for (const [name, entry] of puts) {
        store.put({timestamp: new Date(entry.timestamp), mode: entry.mode, contents: entry.contents}, this.path(name));
      }
      for (const name of deletes) {
        store.delete(this.path(name));
      }
      if (transaction.commit) {
        transaction.commit();
      }
      return new Promise((resolve, reject) => {
        let settled = false;
        const settle = (error) => {
          if (settled) {
            return;
          }
          settled = true;
          clearTimeout(timer);
          error ? reject(error) : resolve();
        };
        const timer = setTimeout(() => {
          try {
            transaction.abort();
          } catch (e) {
            // Already finished one way or the other.
          }
          settle(failure("Timeout"));
        }, ANSWER_MS);
        transaction.oncomplete = () => {
          if (everything) {
            this.stored = new Map();
          }
          for (const [name, entry] of puts) {
            this.stored.set(name, entry);
          }
          for (const name of deletes) {
            this.stored.delete(name);
          }
          this.storedKnown = true;
          if (this.channel) {
            this.channel.postMessage({puts, deletes});
          }
          settle(null);
        };
        // A refused request fails the transaction: an abort follows its
        // error, and a transaction the browser aborts has no error event.
        transaction.onabort = () => settle(transaction.error || failure("AbortError"));
        transaction.onerror = (event) => event.preventDefault();
      });
    }

    // After a refused persist that will not be tried again: the folder
    // shows what is stored, so the old file is whole and nothing unsaved
    // passes for saved.
    restore() {
      if (!this.storedKnown) {
        return;
      }
      const working = this.working();
      for (const name of working.keys()) {
        if (!this.stored.has(name)) {
          this.FS.unlink(this.path(name));
        }
      }
      for (const [name, entry] of this.stored) {
        if (!sameEntry(working.get(name), entry)) {
          this.put(name, entry);
        }
      }
    }

    // Another tab stored these: the copy takes them, except where this tab
    // has a change of its own on the way, which lands after them.
    takeOthersChange({puts, deletes}) {
      const working = this.working();
      for (const [name, entry] of puts) {
        const local = working.get(name);
        if (!local || sameEntry(local, this.stored.get(name))) {
          this.put(name, entry);
        }
        this.stored.set(name, entry);
      }
      for (const name of deletes) {
        if (sameEntry(working.get(name), this.stored.get(name))) {
          this.FS.unlink(this.path(name));
        }
        this.stored.delete(name);
      }
      this.onChange();
    }
  }

  // Whether the browser keeps the site's files when space runs low, on the
  // toolbar: what it says at load, and once something was stored, what it
  // answers when asked to keep them. Asking may bring up a question to the
  // player (Firefox asks), so it waits for a save the player made; while
  // the answer is awaited the toolbar says so.
  function showKeeping() {
    const note = document.createElement("span");
    note.id = "keeping";
    document.getElementById("bar").insertBefore(note, document.getElementById("status"));
    const states = {
      kept: ["Saves kept", "The browser keeps this site's files even when space runs low."],
      asking: ["Saves: asking the browser…", "Asked to keep this site's files when space runs low; the browser has not answered yet."],
      unsure: ["Saves may be cleared",
               "The browser did not promise to keep this site's files: it may clear them when space runs low. Export all keeps a copy."],
      none: ["Saves not kept", "This browser keeps no files for this site: nothing saved lasts past this visit. Export keeps a copy."],
    };
    const show = (state) => {
      [note.textContent, note.title] = states[state];
      note.dataset.state = state;
    };
    const storage = navigator.storage;
    const canAsk = storage && storage.persisted && storage.persist;
    let asked = !canAsk;
    show("unsure");
    if (canAsk) {
      storage.persisted().then((kept) => {
        if (kept && note.dataset.state === "unsure") {
          asked = true;
          show("kept");
        }
      }, () => {});
    }
    return {
      // After each change stored; asks once.
      stored() {
        if (!asked) {
          asked = true;
          show("asking");
          storage.persist().then((kept) => show(kept ? "kept" : "unsure"), () => show("unsure"));
        }
      },
      cannotKeep() {
        asked = true;
        show("none");
      },
    };
  }

  // Before the program starts (a preRun step): the folder, filled from the
  // database; then what the program calls on every change (persist: waited
  // for; persistUnwaited: from inside one of the page's events, where
  // nothing may wait; restore). Returns the Storage.
  function attach(Module, {directory, say, onChange, fit, sayCut}) {
    const FS = Module.FS;
    FS.mkdir(directory);
    FS.chdir(directory);
    const storage = new Storage(FS, directory, onChange, fit);
    const keeping = showKeeping();
    const show = (error) => {
      if (error) {
        say(`Not saved: ${error}.`, true);
      } else {
        if (document.getElementById("status").className === "error") {
          say("");
        }
        keeping.stored();
      }
      onChange();
    };
    Module.addRunDependency("gzorb-files");
    storage.load().then(async (error) => {
      if (error) {
        say(`The saved files cannot be read: ${error}. Nothing you save will be kept.`, true);
        keeping.cannotKeep();
      } else if (storage.cut.length) {
        const refused = await storage.persist();
        say(refused ? `Not saved: ${refused}.` : sayCut(storage.cut), Boolean(refused));
      }
      Module.removeRunDependency("gzorb-files");
    });
    Module.gzorbStorage = {
      persist: () => storage.persist().then((error) => {
        show(error);
        return error;
      }),
      persistUnwaited() {
        storage.persist().then(show);
        return true;
      },
      restore: () => storage.restore(),
      hold: (waitMs) => storage.hold(waitMs),
      letGo: () => storage.letGo(),
    };
    // Nothing is left for the page's going away: the program keeps what its
    // exit would before every turn it gives the browser. A closing or
    // reloading tab's own events are no moment to save in: WebKit drops the
    // writes they begin, and Firefox ends any script the tab runs as it
    // closes, a bare page's one-line handler too.
    return storage;
  }

  // The game's replays, in a folder and a database of their own, loaded
  // before the program starts: every save of the programs' own files then
  // reads and compares none of them. Quiet where the programs' folder
  // speaks: the program itself tells when a replay was not kept.
  function attachReplays(Module, {directory, onChange}) {
    Module.FS.mkdir(directory);
    const storage = new Storage(Module.FS, directory, onChange, undefined, `${DB_NAME}${directory}`);
    Module.addRunDependency("gzorb-replays");
    storage.load().then(() => Module.removeRunDependency("gzorb-replays"));
    Module.gzorbReplayFolder = directory;
    Module.gzorbReplayStorage = {
      persist: () => storage.persist().then((error) => {
        onChange();
        return error;
      }),
      persistUnwaited() {
        storage.persist().then(onChange);
        return true;
      },
      restore: () => storage.restore(),
    };
    return storage;
  }

  return {Storage, attach, attachReplays, reason};
})();
