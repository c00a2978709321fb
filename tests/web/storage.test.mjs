// Saving in the browser as the browser really refuses, loses and shares
// it: the origin's quota cut through the DevTools protocol, storage blocked
// in a sandboxed frame (both Chromium's), and in every engine tabs closed
// and reloaded, two tabs at once.
import {after, before, describe, test} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {bringBack, downloaded, only, readScreen, serveSite, sleep, startBrowser, waitForText} from "./harness.mjs";
import {freshSet, importPaths, settingsFile, tableNames} from "./game-files.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";
const TABLE_FOOTER = " PRESS ANY KEY TO EXIT HIGH SCORES ";
const CREDITS_FOOTER = "  PRESS ANY KEY TO EXIT CREDITS  ";
const SAVE_FAILED = "ERROR: Couldn't save file!  Try again?[Y/N] ";
// A refusal must reach the program within a few seconds.
const FAILURE_MS = 8000;

describe("saving in the browser", {timeout: 600000}, () => {
  let site;
  let browser;
  let page;
  const work = mkdtempSync(join(tmpdir(), "gzorb-web-storage-"));
  const profile = join(work, "profile");

  async function restartBrowser() {
    await browser?.close();
    browser = await startBrowser({profile});
    quotaSession = null;
    page = await browser.newPage();
    page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
  }

  async function newTab(query = "") {
    const tab = await browser.newPage();
    tab.on("pageerror", (e) => console.error(`page error: ${e.message}`));
    await open(tab, query);
    return tab;
  }

  async function open(tab, query = "") {
    await tab.goto(site.url + query);
    await tab.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
  }

  // The file as the browser's storage holds it (null when it holds none),
  // read past the page's copy.
  function stored(tab, name) {
    return tab.evaluate((key) => new Promise((resolve, reject) => {
      const request = indexedDB.open("/gzorb");
      // No database: none is made by looking.
      request.onupgradeneeded = () => request.transaction.abort();
      request.onerror = () => (request.error.name === "AbortError" ? resolve(null) : reject(request.error));
      request.onsuccess = () => {
        const db = request.result;
        if (!db.objectStoreNames.contains("FILE_DATA")) {
          db.close();
          resolve(null);
          return;
        }
        const get = db.transaction(["FILE_DATA"]).objectStore("FILE_DATA").get(key);
        get.onsuccess = () => {
          db.close();
          resolve(get.result ? Array.from(get.result.contents) : null);
        };
      };
    }), `/gzorb/${name}`).then((bytes) => (bytes ? Buffer.from(bytes) : null));
  }

  const folder = (tab) => tab.evaluate(() => FS.readdir("/gzorb").filter((n) => n !== "." && n !== "..").sort());
  const status = (tab) => tab.$eval("#status", (e) => e.textContent);

  async function importBytes(tab, name, bytes) {
    const path = join(work, name);
    writeFileSync(path, bytes);
    await importPaths(tab, [path]);
  }

  // The override lasts as long as the DevTools session that set it.
  let quotaSession = null;
  async function quota(tab, bytes) {
    quotaSession ??= await tab.createCDPSession();
    await quotaSession.send("Storage.overrideQuotaForOrigin",
                            {origin: new URL(site.url).origin, ...(bytes === null ? {} : {quotaSize: bytes})});
  }

  // Brings `tab`, left on the main menu, to the front with the menu ready
  // for a key. A menu left alone for 10 s (a tab in the background while
  // another plays) rolls the credits, which take the next key and drop
  // those that follow until the menu is drawn again: the credits are ended
  // first.
  async function toMenu(tab) {
    await bringBack(tab);
    const footers = [MENU_FOOTER, CREDITS_FOOTER];
    // Nothing is drawn yet in a tab whose program just started.
    const footer = () => readScreen(tab).then((screen) => screen.rows[22].substr(23, MENU_FOOTER.length), () => "");
    const deadline = Date.now() + 30000;
    let shown = await footer();
    while (!footers.includes(shown) && Date.now() < deadline) {
      await sleep(50);
      shown = await footer();
    }
    assert.ok(footers.includes(shown), `the menu or the credits, not ${JSON.stringify(shown)}`);
    if (shown === CREDITS_FOOTER) {
      await tab.keyboard.press("x");
    }
    await waitForText(tab, 23, MENU_FOOTER, {column: 24});
  }

  // From the menu: a game left at once with Esc and Y, which enters the
  // table when any score qualifies, and `name` typed into it.
  async function typeScore(tab, name) {
    await toMenu(tab);
    await tab.keyboard.press("Enter");
    await waitForText(tab, 16, "LINES", {column: 45});
    await tab.keyboard.press("Escape");
    await waitForText(tab, 0, "EXIT GAME");
    await tab.keyboard.press("y");
    await waitForText(tab, 9, "YOU GOT A HIGH SCORE!", {column: 30});
    await tab.keyboard.type(name);
  }

  // The same, and the name entered.
  async function enterScore(tab, name) {
    await typeScore(tab, name);
    await tab.keyboard.press("Enter");
  }

  // The designer prints its failed-save question at the message line's
  // column 45, so it runs on into the next row.
  // Gives the milliseconds it took.
  async function waitForSaveFailed(tab) {
    const started = Date.now();
    const deadline = started + FAILURE_MS;
    while (Date.now() < deadline) {
      if ((await readScreen(tab)).rows.join("").includes(SAVE_FAILED)) {
        return Date.now() - started;
      }
      await sleep(50);
    }
    throw new Error(`no ${JSON.stringify(SAVE_FAILED)} within ${FAILURE_MS} ms`);
  }

  async function leaveTable(tab) {
    await waitForText(tab, 23, TABLE_FOOTER, {column: 24});
    await tab.keyboard.press("x");
    await waitForText(tab, 23, MENU_FOOTER, {column: 24});
  }

  async function openSet(tab, name, keyboard = tab.keyboard) {
    await waitForText(tab, 0, "Load / make file");
    await keyboard.type(name);
    await keyboard.press("Enter");
  }

  before(async () => {
    site = await serveSite();
    await restartBrowser();
    await open(page, "?program=gzorbd");
  });

  after(async () => {
    await browser?.close();
    await site?.close();
    rmSync(work, {recursive: true, force: true});
  });

  test("the page says whether the browser keeps its files, and asks only once something was saved",
       only(["chromium", "webkit"], "Firefox asks the player: firefox.test.mjs"), async () => {
    const note = () => page.$eval("#keeping", (e) => [e.dataset.state, e.textContent]);
    // WebKitGTK has no StorageManager: it never promises.
    const kept = () => page.evaluate(() => navigator.storage?.persisted?.() ?? false);
    // The designer saves nothing by itself: nothing has been asked yet.
    await page.waitForFunction(() => document.getElementById("keeping"));
    assert.deepEqual(await note(), (await kept()) ? ["kept", "Saves kept"] : ["unsure", "Saves may be cleared"]);
    await importBytes(page, "KEEP.GZB", freshSet());
    // Asked now, the browser answers at once (Chromium and WebKit decide
    // by themselves; Firefox's question is firefox.test.mjs's).
    await page.waitForFunction(() => document.getElementById("keeping").dataset.state !== "asking", {timeout: 5000});
    assert.deepEqual(await note(), (await kept()) ? ["kept", "Saves kept"] : ["unsure", "Saves may be cleared"]);
    // The folder as the later steps expect it.
    assert.equal(await page.evaluate(() => {
      FS.unlink("/gzorb/KEEP.GZB");
      return Module.gzorbStorage.persist();
    }), null);
  });

  describe("with the origin's quota cut to 1000 bytes", only(["chromium"], "the DevTools protocol cuts the quota"), () => {
    // A set cut short: the storage replaces a file of the same length in
    // place, but saving this one needs room.
    const oldSet = Buffer.concat([Buffer.from("Gzorb"), Buffer.alloc(100, 3)]);
    const oldSettings = settingsFile(1, [["Before", 10]]);

    before(async () => {
      await importBytes(page, "SHORT.GZB", oldSet);
      await importBytes(page, "GZORB.DAT", oldSettings);
      // Once it has stored something, a browser counts its room from what
      // it learnt then; a browser started afresh on the profile counts the
      // room the override leaves from its first write.
      await restartBrowser();
      await quota(page, 1000);
      // and takes some seconds to learn of the override.
      await open(page, "?program=gzorbd");
      await untilRefused();
      await open(page, "?program=gzorbd");
    });

    after(() => quota(page, null));

    // Until the browser refuses a file of the page's own (the browser
    // counts room from what it learnt at times of its own choosing).
    async function untilRefused() {
      let refused = false;
      for (const started = Date.now(); !refused && Date.now() - started < 60000;) {
        refused = await page.evaluate(async () => {
          FS.writeFile("/gzorb/PROBE.GZB", new Uint8Array(4000).fill(1));
          const error = await Module.gzorbStorage.persist();
          FS.unlink("/gzorb/PROBE.GZB");
          if (!error) {
            await Module.gzorbStorage.persist();
          }
          return error !== null;
        });
        if (!refused) {
          await sleep(1000);
        }
      }
      assert.ok(refused, "the browser took the quota override");
      await page.evaluate(() => document.getElementById("status").textContent = "");
    }

    test("the game's high-score save and its save at exit fail as a full disk does, and the page says so", async (t) => {
      await open(page);
      await enterScore(page, "Lost");
      const entered = Date.now();
      // The game goes on to the table, as after a failed write on a desktop.
      const table = await waitForText(page, 23, TABLE_FOOTER, {column: 24, timeout: FAILURE_MS});
      t.diagnostic(`Enter on the name to the table: ${Date.now() - entered} ms`);
      assert.ok(table.rows.some((row) => row.includes("Lost")));
      assert.match(await status(page), /^Not saved: the browser's storage for this site is full/);
      assert.deepEqual(await stored(page, "GZORB.DAT"), oldSettings);
      await leaveTable(page);

      // The save flag is on: Esc saves, fails and ends the program all the same.
      await page.evaluate(() => document.getElementById("status").textContent = "");
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => document.body.dataset.program === "ended", {timeout: FAILURE_MS});
      assert.match(await status(page), /^Not saved: the browser's storage for this site is full/);
      assert.deepEqual(await stored(page, "GZORB.DAT"), oldSettings);
      assert.deepEqual(await page.evaluate(() => Array.from(FS.readFile("/gzorb/GZORB.DAT"))), Array.from(oldSettings));
      assert.deepEqual(await folder(page), ["GZORB.DAT", "SHORT.GZB"]);
    });

    test("a new set that cannot be stored leaves no file and no temporary", async (t) => {
      await open(page, "?program=gzorbd");
      await openSet(page, "FRESH");
      await waitForText(page, 0, "Create it?[Y/N]");
      await page.keyboard.press("y");
      t.diagnostic(`Y to the failed-save question: ${await waitForSaveFailed(page)} ms`);
      assert.match(await status(page), /^Not saved: the browser's storage for this site is full/);
      // Given up, the save goes on where it would have: into the editor.
      await page.keyboard.press("n");
      await waitForText(page, 14, "File name : FRESH.GZB");
      assert.deepEqual(await folder(page), ["GZORB.DAT", "SHORT.GZB"]);
      assert.equal(await stored(page, "FRESH.GZB"), null);
    });

    test("a designer's save fails, keeps the old file, and succeeds when tried again with room", async () => {
      await open(page, "?program=gzorbd");
      await openSet(page, "SHORT");
      await waitForText(page, 18, "Mode: normal");
      // A dot in another colour than the set's.
      for (const key of ["q", "q", "q", " "]) {
        await page.keyboard.press(key);
        await sleep(100);
      }
      await page.keyboard.press("s");
      await waitForText(page, 0, "Overwrite existing SHORT.GZB?[Y/N]");
      await page.keyboard.press("y");
      await waitForSaveFailed(page);
      assert.match(await status(page), /^Not saved: the browser's storage for this site is full/);
      assert.deepEqual(await stored(page, "SHORT.GZB"), oldSet);
      assert.deepEqual(await folder(page), ["GZORB.DAT", "SHORT.GZB"]);
      await quota(page, null);
      await page.keyboard.press("y");
      for (let i = 0; i < 100 && (await stored(page, "SHORT.GZB")).equals(oldSet); ++i) {
        await sleep(100);
      }
      const saved = await stored(page, "SHORT.GZB");
      assert.equal(saved.length, 3406, "the whole set reached the storage");
      await page.keyboard.press("Escape");
      await waitForText(page, 0, "Load / make file");
    });
  });

  test("settings changed with SAVE SETTINGS at YES survive closing the tab and reloading it", async () => {
    await open(page);
    await importBytes(page, "GZORB.DAT", settingsFile(1));
    await open(page);
    const options = async (tab) => {
      await waitForText(tab, 23, MENU_FOOTER, {column: 24});
      for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "Enter"]) {
        await tab.keyboard.press(key);
      }
      await waitForText(tab, 9, "O P T I O N S", {column: 33});
      // Line 1 is the speed: the other value, then back to the menu. The
      // screen drops keys typed while it draws.
      const speed = (await waitForText(tab, 11, "SPEED : ")).rows[10].includes("FAST") ? "SLOW" : "FAST";
      for (let tries = 0; tries < 10; ++tries) {
        await tab.keyboard.press("Enter");
        try {
          await waitForText(tab, 11, `SPEED : ${speed}`, {timeout: 1000});
          break;
        } catch {
          // Pressed too early: again.
        }
      }
      await tab.keyboard.press("Escape");
      await waitForText(tab, 23, MENU_FOOTER, {column: 24});
    };
    await options(page);
    // Another tab stays open, so the browser does not end with the last.
    const closing = page;
    page = await browser.newPage();
    await closing.close();
    await open(page);
    assert.equal((await stored(page, "GZORB.DAT"))[2], 2, "FAST was kept");

    // A reload is the same; the second change puts SLOW back.
    await options(page);
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
    assert.equal((await stored(page, "GZORB.DAT"))[2], 0, "SLOW was kept");
  });

  test("two tabs keep each other's scores, and an imported GZORB.DAT is not written over", async () => {
    await importBytes(page, "GZORB.DAT", settingsFile(1));
    await open(page);
    const other = await newTab();
    try {
      // The other tab enters a score; this one, idle all along, leaves later.
      await enterScore(other, "Bee");
      await leaveTable(other);
      await toMenu(page);
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => document.body.dataset.program === "ended", {timeout: FAILURE_MS});
      assert.deepEqual(tableNames(await stored(page, "GZORB.DAT")).slice(0, 1), ["Bee"]);

      // Both enter scores.
      await open(page);
      await enterScore(page, "Ay");
      await leaveTable(page);
      await enterScore(other, "Cee");
      await leaveTable(other);
      assert.deepEqual(tableNames(await stored(page, "GZORB.DAT")).slice(0, 3), ["Cee", "Ay", "Bee"]);

      // A file imported while both run keeps its entries through the next save.
      await importBytes(other, "GZORB.DAT", settingsFile(1, [["Imported", 900]]));
      await enterScore(page, "Dee");
      await leaveTable(page);
      assert.deepEqual(tableNames(await stored(page, "GZORB.DAT")).slice(0, 2), ["Imported", "Dee"]);
    } finally {
      await other.close();
    }
  });

  test("a tab's save waits while another tab holds the folder, and keeps what that tab stored meanwhile", async () => {
    await importBytes(page, "GZORB.DAT", settingsFile(1));
    await open(page);
    const other = await newTab();
    try {
      await typeScore(other, "Bee");
      // This tab holds the folder as a program's save does, and stores a
      // table of its own while the other tab's save waits.
      await page.evaluate(() => new Promise((held) => {
        navigator.locks.request("gzorb-files", () => {
          held();
          return new Promise((letGo) => {
            window.letGoOfFolder = letGo;
          });
        });
      }));
      await other.keyboard.press("Enter");
      await sleep(500);
      const waiting = await readScreen(other);
      assert.ok(!waiting.rows[22].includes(TABLE_FOOTER), "the save went ahead of the hold");
      const theirs = [...settingsFile(1, [["Zed", 70]])];
      assert.equal(await page.evaluate(async (bytes) => {
        Module.FS.writeFile("/gzorb/GZORB.DAT", new Uint8Array(bytes));
        const error = await Module.gzorbStorage.persist();
        window.letGoOfFolder();
        return error;
      }, theirs), null);
      await waitForText(other, 23, TABLE_FOOTER, {column: 24});
      assert.deepEqual(tableNames(await stored(page, "GZORB.DAT")).slice(0, 2), ["Zed", "Bee"]);
    } finally {
      await other.close();
    }
  });

  test("importing several files keeps the ones taken when one is refused", async () => {
    await open(page);
    const set = Buffer.concat([Buffer.from("Gzorb"), Buffer.alloc(3401, 7)]);
    const paths = ["ONE.GZB", "notes.txt", "TWO.GZB"].map((name) => {
      writeFileSync(join(work, name), name === "notes.txt" ? "hello" : set);
      return join(work, name);
    });
    await importPaths(page, paths);
    assert.match(await status(page), /^Imported ONE\.GZB, TWO\.GZB; not taken: notes\.txt/);
    assert.deepEqual(await stored(page, "ONE.GZB"), set);
    assert.deepEqual(await stored(page, "TWO.GZB"), set);
    assert.equal(await stored(page, "notes.txt"), null);
  });

  test("Export all downloads every file in one archive, and importing it restores them after the storage was cleared",
       only(["chromium"], "the DevTools protocol clears the storage"), async () => {
    await open(page);
    const names = await folder(page);
    const before = Object.fromEntries(await Promise.all(names.map(async (n) => [n, await stored(page, n)])));
    await page.click("#exportAll");
    const archive = join(browser.downloads, "gzorb-files.zip");
    await downloaded(browser, "gzorb-files.zip");
    // Read by another ZIP reader than the page's own.
    const listed = execFileSync("python3", ["-c",
      "import sys, zipfile, json; z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None; " +
      "print(json.dumps({i.filename: list(z.read(i)) for i in z.infolist()}))", archive]);
    const inArchive = JSON.parse(listed);
    // The GZORB.DAT an import replaced is the page's to put back, not a game file.
    const games = names.filter((name) => name !== "GZORB.OLD");
    assert.deepEqual(Object.keys(inArchive).sort(), games);
    for (const name of games) {
      assert.deepEqual(Buffer.from(inArchive[name]), before[name], name);
    }

    // The browser clears the site's data under the running page (as an
    // eviction does); the next save writes everything afresh.
    const cdp = await page.createCDPSession();
    await cdp.send("Storage.clearDataForOrigin", {origin: new URL(site.url).origin, storageTypes: "indexeddb"});
    await cdp.detach();
    assert.equal(await stored(page, "SHORT.GZB"), null);
    await importPaths(page, [archive]);
    await open(page);
    assert.deepEqual(await folder(page), names);
    for (const name of names) {
      assert.deepEqual(await stored(page, name), before[name], name);
    }
  });

  test("storage the browser blocks is said plainly, and a save then fails instead of hanging",
       only(["chromium"], "Firefox's own blocking is firefox.test.mjs's; WebDriver reaches no frame's page here"), async () => {
    // A frame sandboxed without its origin has no storage at all. (Served
    // on a second port, an origin the earlier steps left nothing in.)
    const elsewhere = await serveSite();
    after(() => elsewhere.close());
    await page.setContent(`<iframe sandbox="allow-scripts" src="${elsewhere.url}?program=gzorbd" width="900" height="600"></iframe>`);
    const frame = await (await page.waitForSelector("iframe")).contentFrame();
    await frame.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
    assert.match(await frame.$eval("#status", (e) => e.textContent),
                 /this browser does not let the site keep files \(site data is blocked\)\. Nothing you save will be kept\./);
    await frame.focus("#screen");
    await openSet(frame, "BLOCKED", page.keyboard);
    await waitForText(frame, 0, "Create it?[Y/N]");
    await page.keyboard.press("y");
    await waitForSaveFailed(frame);
  });
});
