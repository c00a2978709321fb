// Imports as players make them: archives that unpack to far more than a
// game file can be, files chosen before the program has downloaded, and a
// GZORB.DAT that would replace the player's scores.
import {after, before, describe, test} from "node:test";
import assert from "node:assert/strict";
import {createServer} from "node:http";
import {mkdtempSync, rmSync, statSync, truncateSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {createDeflateRaw, crc32, deflateRawSync} from "node:zlib";
import {useSiteAndBrowser, waitForText} from "./harness.mjs";
import {freshSet, importPaths, settingsFile, tableNames} from "./game-files.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";
const GiB = 1024 ** 3;

// 1 GiB of zeros, deflated (about 1 MB), and its CRC.
async function deflatedZeros() {
  const zeros = Buffer.alloc(1 << 20);
  const deflate = createDeflateRaw({level: 9});
  const parts = [];
  deflate.on("data", (part) => parts.push(part));
  let crc = 0;
  for (let written = 0; written < GiB; written += zeros.length) {
    crc = crc32(zeros, crc);
    if (!deflate.write(zeros)) {
      await new Promise((drained) => deflate.once("drain", drained));
    }
  }
  await new Promise((ended) => deflate.end(ended));
  await new Promise((done) => (deflate.readableEnded ? done() : deflate.once("end", done)));
  return {data: Buffer.concat(parts), crc, size: GiB};
}

// A ZIP archive of `entries` ({name, data, method, crc, size}), whose local
// and central headers both give `size`, true or not.
function archive(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const {name, data, method, crc, size} of entries) {
    const nameBytes = Buffer.from(name, "latin1");
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034B50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(method, 8);
    local.writeUInt16LE(0x21, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(Math.min(size, 0xFFFFFFFF), 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014B50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(method, 10);
    central.writeUInt16LE(0x21, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(Math.min(size, 0xFFFFFFFF), 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, data);
    centrals.push(central, nameBytes);
    offset += 30 + nameBytes.length + data.length;
  }
  const centralBytes = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054B50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(centralBytes.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, centralBytes, end]);
}

const deflated = (name, bytes) => ({name, data: deflateRawSync(bytes), method: 8, crc: crc32(bytes), size: bytes.length});

// A file of `size` bytes that takes no room on the disk; its path.
function sparse(path, size) {
  writeFileSync(path, "");
  truncateSync(path, size);
  return path;
}

// What the browser's storage holds for the folder: name -> length.
function storedLengths(tab) {
  return tab.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open("/gzorb");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const found = {};
      const transaction = db.transaction(["FILE_DATA"]);
      transaction.objectStore("FILE_DATA").openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (cursor) {
          found[String(cursor.key).replace("/gzorb/", "")] = cursor.value.contents.length;
          cursor.continue();
        }
      };
      transaction.oncomplete = () => {
        db.close();
        resolve(found);
      };
    };
  }));
}

const folderLengths = (tab) => tab.evaluate(() => Object.fromEntries(
  FS.readdir("/gzorb").filter((n) => !n.startsWith(".")).map((n) => [n, FS.stat(`/gzorb/${n}`).size])));
const folderFile = (tab, name) => tab.evaluate((n) => Array.from(FS.readFile(`/gzorb/${n}`)), name).then(Buffer.from);
const status = (tab) => tab.$eval("#status", (e) => e.textContent);

// The table's first name, as the running game shows it.
async function shownBest(tab) {
  await waitForText(tab, 23, MENU_FOOTER, {column: 24});
  await tab.keyboard.press(" ");
  const table = await waitForText(tab, 23, " PRESS ANY KEY TO EXIT HIGH SCORES ", {column: 24});
  await tab.keyboard.press("x");
  return table.rows[9].substr(16, 20).trimEnd();
}

// The site again, with the programs' .wasm files held back until
// answer("send") or answer("refuse") (a 404).
async function slowSite(siteUrl) {
  let answer;
  const answered = new Promise((given) => {
    answer = given;
  });
  const server = createServer(async (request, response) => {
    if (request.url.endsWith(".wasm") && (await answered) === "refuse") {
      response.writeHead(404).end();
      return;
    }
    const fetched = await fetch(new URL(request.url, siteUrl));
    response.writeHead(fetched.status, {"Content-Type": fetched.headers.get("Content-Type") ?? "application/octet-stream"});
    response.end(Buffer.from(await fetched.arrayBuffer()));
  });
  await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
  return {url: `http://127.0.0.1:${server.address().port}/`, answer, close: () => new Promise((c) => server.close(c))};
}

describe("imports", {timeout: 300000}, () => {
  const used = useSiteAndBrowser();
  const work = mkdtempSync(join(tmpdir(), "gzorb-web-imports-"));
  let page;

  before(async () => {
    page = await used.browser.newPage();
    page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
  });
  after(() => rmSync(work, {recursive: true, force: true}));

  async function open(tab = page, url = used.site.url) {
    await tab.goto(url);
    await tab.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
  }

  test("a file or archive over its bound is refused at once and nothing of it is stored", async (t) => {
    const zeros = await deflatedZeros();
    const bomb = {name: "BOMB.GZB", method: 8, ...zeros};
    const file = (name, bytes) => {
      writeFileSync(join(work, name), bytes);
      return join(work, name);
    };
    const tiny = deflated("TINY.GZB", Buffer.alloc(64 * 1024));
    const cases = [
      ["an archive that says its set unpacks to 1 GiB", file("says.zip", archive([bomb, deflated("GOOD.GZB", freshSet())])),
       "Imported GOOD.GZB; not taken: BOMB.GZB (1 GiB, and a sprite set may take 64 KiB)"],
      ["an archive that says 3406 bytes", file("lies.zip", archive([{...bomb, size: 3406}])),
       "Nothing imported; not taken: BOMB.GZB (unpacks to more than the 3406 bytes the archive gives it)"],
      ["sets within their bound that unpack to more than an archive may",
       file("many.zip", archive(Array.from({length: 65}, (_, i) => ({...tiny, name: `S${i}.GZB`})))),
       "Nothing imported; not taken: many.zip (its game files unpack to 4.1 MiB, and an archive's may to 4 MiB)"],
      ["a 1 GiB set chosen alone", sparse(join(work, "BOMB.GZB"), GiB),
       "Nothing imported; not taken: BOMB.GZB (1 GiB, and a sprite set may take 64 KiB)"],
      ["a 5 MiB archive", sparse(join(work, "big.zip"), 5 * 1024 * 1024),
       "Nothing imported; not taken: big.zip (5 MiB, and an archive may take 4 MiB)"],
    ];
    t.diagnostic(`the archives that unpack to 1 GiB are ${statSync(cases[0][1]).size} and ${statSync(cases[1][1]).size} bytes`);
    await open();
    for (const [what, path, said] of cases) {
      const stored = await storedLengths(page);
      const started = Date.now();
      await importPaths(page, [path], {done: said.split(";")[0]});
      t.diagnostic(`${what}: refused in ${Date.now() - started} ms`);
      assert.equal(await status(page), said, what);
      assert.equal((await folderLengths(page))["BOMB.GZB"], undefined, what);
      // Only the good set of the first archive is stored.
      const now = await storedLengths(page);
      stored["GOOD.GZB"] = 3406;
      assert.deepEqual(now, stored, what);
    }
  });

  test("a stored file over its bound is cut to the bytes the programs read when the page loads", async () => {
    await open();
    const over = Buffer.concat([freshSet(), Buffer.alloc(1024 * 1024, 0xAB)]);
    const within = Buffer.concat([freshSet(), Buffer.alloc(4000, 0xCD)]);
    const table = Buffer.concat([settingsFile(1, [["Kept", 500]]), Buffer.alloc(100 * 1024)]);
    await page.evaluate((files) => new Promise((done) => {
      const request = indexedDB.open("/gzorb");
      request.onsuccess = () => {
        const transaction = request.result.transaction(["FILE_DATA"], "readwrite");
        for (const [name, bytes] of Object.entries(files)) {
          transaction.objectStore("FILE_DATA").put({timestamp: new Date(), mode: 0o100644, contents: new Uint8Array(bytes)},
                                                   `/gzorb/${name}`);
        }
        transaction.oncomplete = () => done();
      };
    }), {"OVER.GZB": [...over], "WITHIN.GZB": [...within], "GZORB.DAT": [...table]});
    await open();
    const want = {"OVER.GZB": 3406, "WITHIN.GZB": within.length, "GZORB.DAT": 768};
    for (const [name, length] of Object.entries(want)) {
      assert.equal((await folderLengths(page))[name], length, name);
    }
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("cut"));
    assert.equal(await status(page),
                 "GZORB.DAT held 100.8 KiB, and GZORB.DAT may take 64 KiB: it is cut to the 768 bytes the programs read; " +
                 "OVER.GZB held 1 MiB, and a sprite set may take 64 KiB: it is cut to the 3406 bytes the programs read");
    const stored = await storedLengths(page);
    for (const [name, length] of Object.entries(want)) {
      assert.equal(stored[name], length, name);
    }
    assert.equal(await shownBest(page), "Kept");
  });

  test("files chosen while the program downloads are imported once it runs, or said not to be", async () => {
    const set = join(work, "EARLY.GZB");
    writeFileSync(set, freshSet());
    for (const answer of ["send", "refuse"]) {
      const slow = await slowSite(used.site.url);
      const tab = await used.browser.newPage();
      try {
        await tab.goto(slow.url);
        await tab.waitForFunction(() => !document.getElementById("loading").hidden);
        await importPaths(tab, [set], {done: "EARLY.GZB: imported once gzorb has started"});
        slow.answer(answer);
        if (answer === "send") {
          await tab.waitForFunction(() => document.getElementById("status").textContent.startsWith("Imported"),
                                    {timeout: 30000});
          assert.equal(await status(tab), "Imported EARLY.GZB");
          assert.equal((await storedLengths(tab))["EARLY.GZB"], 3406);
        } else {
          await tab.waitForFunction(() => document.body.dataset.program === "failed", {timeout: 30000});
          assert.equal(await status(tab), "Not imported: EARLY.GZB (gzorb did not start)");
        }
      } finally {
        await tab.close();
        await slow.close();
      }
    }
  });

  test("GZORB.DAT replaces the scores only when the player says so, and Undo import puts them back", async () => {
    const path = (name, bytes) => {
      writeFileSync(join(work, name), bytes);
      return join(work, name);
    };
    const mine = settingsFile(1, [["Mine", 700]]);
    const theirs = settingsFile(1, [["Theirs", 900]]);
    await open();
    // Over no GZORB.DAT, or one just like it, there is nothing to ask.
    await page.evaluate(() => FS.analyzePath("/gzorb/GZORB.DAT").exists && FS.unlink("/gzorb/GZORB.DAT"));
    assert.equal(await importPaths(page, [path("GZORB.DAT", mine)]), false);
    assert.equal(await importPaths(page, [path("GZORB.DAT", mine)]), false);
    await open();
    assert.equal(await shownBest(page), "Mine");

    await importPaths(page, [path("GZORB.DAT", theirs)], {scores: "keep", done: "Nothing imported"});
    assert.equal(await status(page), "Nothing imported; not taken: GZORB.DAT (you kept your scores and settings)");
    assert.equal(tableNames(await folderFile(page, "GZORB.DAT"))[0], "Mine");

    assert.equal(await importPaths(page, [path("GZORB.DAT", theirs)], {scores: "replace"}), true);
    assert.equal(await status(page), "Imported GZORB.DAT: the game takes it when it next starts (reload the page)");
    assert.deepEqual(tableNames(await folderFile(page, "GZORB.OLD")), tableNames(mine));
    await open();
    assert.equal(await shownBest(page), "Theirs");
    // Undo is there after the reload, and takes one click.
    await page.click("#undoImport");
    await page.waitForFunction(() => document.getElementById("undoImport").hidden);
    assert.match(await status(page), /^GZORB\.DAT is back as it was before the import/);
    const stored = await storedLengths(page);
    assert.deepEqual([stored["GZORB.DAT"], stored["GZORB.OLD"]], [768, undefined]);
    await open();
    assert.equal(await shownBest(page), "Mine");
  });
});
