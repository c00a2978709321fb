// Firefox's own ways with a site's storage, set as a player sets them, in
// the profile's preferences: site data blocked (Settings, Privacy, Cookies
// and Site Data: block all cookies), and the question Firefox asks before it
// promises to keep a site's files; and what Firefox does to a closing tab's
// scripts.
import {after, before, describe, test} from "node:test";
import assert from "node:assert/strict";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {chooseImports, only, serveSite, sleep, startBrowser, waitForMenuGone, waitForText} from "./harness.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";

describe("Firefox's storage settings", {timeout: 300000, ...only(["firefox"], "Firefox's own preferences")}, () => {
  let site;
  const work = mkdtempSync(join(tmpdir(), "gzorb-firefox-"));

  before(async () => {
    site = await serveSite();
  });
  after(async () => {
    await site?.close();
    rmSync(work, {recursive: true, force: true});
  });

  // A browser with `prefs` and a page on the game, running.
  async function gameWith(prefs) {
    const browser = await startBrowser({prefs});
    const page = await browser.newPage();
    await page.goto(site.url);
    await page.waitForFunction(() => document.body.dataset.program !== undefined, {timeout: 30000});
    return {browser, page};
  }

  const note = (page) => page.evaluate(() => {
    const e = document.getElementById("keeping");
    return e && [e.dataset.state, e.textContent];
  });

  test("with site data blocked the game starts and plays, and says nothing will be kept", async () => {
    const {browser, page} = await gameWith({"network.cookie.cookieBehavior": 2});
    try {
      assert.equal(await page.evaluate(() => document.body.dataset.program), "running");
      assert.match(await page.$eval("#status", (e) => e.textContent),
                   /site data is blocked\)\. Nothing you save will be kept\./);
      assert.deepEqual(await note(page), ["none", "Saves not kept"]);
      await waitForText(page, 23, MENU_FOOTER, {column: 24});
      await page.keyboard.press("Enter");
      await waitForMenuGone(page);
      // The piece falls and moves: the playfield's pixels change.
      await waitForText(page, 16, "LINES", {column: 45});
      const field = () => page.evaluate(() => {
        const at = Module._gzorb_shown_page();
        return Array.from(Module.HEAPU8.subarray(at, at + 640 * 350)).join("");
      });
      const before = await field();
      await page.keyboard.press("ArrowLeft");
      await sleep(1500);
      assert.notEqual(await field(), before, "the game goes on");
    } finally {
      await browser.close();
    }
  });

  async function saveSomething(page) {
    const path = join(work, "GZORB.DAT");
    writeFileSync(path, Buffer.alloc(768));
    await chooseImports(page, [path]);
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Imported"));
  }

  test("the question to keep the files comes with the first save, and its answer shows", async () => {
    // Firefox's test switch answers the question at once with yes.
    const {browser, page} = await gameWith({"dom.storageManager.prompt.testing": true,
                                            "dom.storageManager.prompt.testing.allow": true});
    try {
      await waitForText(page, 23, MENU_FOOTER, {column: 24});
      assert.equal(await page.evaluate(() => navigator.storage.persisted()), false, "asked at load");
      assert.deepEqual(await note(page), ["unsure", "Saves may be cleared"]);
      await saveSomething(page);
      await page.waitForFunction(() => document.getElementById("keeping").dataset.state === "kept", {timeout: 5000});
      assert.equal(await page.evaluate(() => navigator.storage.persisted()), true);
    } finally {
      await browser.close();
    }
  });

  test("while the player has not answered the question the page says it is asking", async () => {
    // Headless, nobody answers Firefox's question.
    const {browser, page} = await gameWith({});
    try {
      await waitForText(page, 23, MENU_FOOTER, {column: 24});
      assert.deepEqual(await note(page), ["unsure", "Saves may be cleared"]);
      await saveSomething(page);
      assert.deepEqual(await note(page), ["asking", "Saves: asking the browser…"]);
    } finally {
      await browser.close();
    }
  });

  test("a running game listens to none of the events a closing tab fires, but while it must", async () => {
    // A closing tab loses focus, hides and unloads; Firefox ends whatever
    // script runs then, however short (a pending end falls on the next one
    // the tab runs). The page's listeners are counted as they come and go.
    const CLOSING = ["window blur", "window pagehide", "window unload", "window beforeunload",
                     "document visibilitychange"];
    const browser = await startBrowser();
    try {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument((watched) => {
        const listening = new Map(watched.map((name) => [name, new Set()]));
        const nameOf = (target, type) => `${target === window ? "window" : target === document ? "document" : ""} ${type}`;
        const {addEventListener: add, removeEventListener: remove} = EventTarget.prototype;
        EventTarget.prototype.addEventListener = function (type, listener, options) {
          const those = listening.get(nameOf(this, type));
          those?.add(listener);
          if (those && options?.once) {
            add.call(this, type, () => those.delete(listener), {once: true});
          }
          return add.call(this, type, listener, options);
        };
        EventTarget.prototype.removeEventListener = function (type, listener, options) {
          listening.get(nameOf(this, type))?.delete(listener);
          return remove.call(this, type, listener, options);
        };
        window.gzorbListening = () => watched.filter((name) => listening.get(name).size > 0 ||
          (name.startsWith("window") ? window : document)[`on${name.split(" ")[1]}`]);
      }, CLOSING);
      await page.goto(site.url);
      await waitForText(page, 23, MENU_FOOTER, {column: 24});
      const listening = () => page.evaluate(() => window.gzorbListening());
      // The menu moved (a tone, a setting kept), its key let go of.
      await page.keyboard.press("ArrowDown");
      await page.waitForFunction(() => Module.gzorbPresents > 1);
      assert.deepEqual(await listening(), [], "on the menu");
      // A held key is let go of when the focus goes.
      await page.keyboard.down("ArrowDown");
      await page.waitForFunction(() => window.gzorbListening().length > 0);
      assert.deepEqual(await listening(), ["window blur"], "a key held");
      await page.keyboard.up("ArrowDown");
      await page.waitForFunction(() => window.gzorbListening().length === 0);
      // A hidden tab closes without hiding again; it is woken when it shows.
      const other = await browser.newPage();
      await page.waitForFunction(() => document.visibilityState === "hidden");
      await page.waitForFunction(() => window.gzorbListening().length > 0);
      assert.deepEqual(await listening(), ["document visibilitychange"], "hidden");
      await other.close();
      await page.bringToFront();
      await page.waitForFunction(() => document.visibilityState === "visible");
      assert.deepEqual(await listening(), [], "shown again");
    } finally {
      await browser.close();
    }
  });

  test("closing tabs of a running game ends none of the page's scripts", async () => {
    // Firefox ends whatever script a tab runs as it closes, and may end the
    // next one it runs too, and says so on its output; the page runs
    // nothing in a closing tab's events and waits between its turns.
    const browser = await startBrowser();
    let said = "";
    for (const stream of [browser.browser.process().stdout, browser.browser.process().stderr]) {
      stream.on("data", (d) => {
        said += d;
      });
    }
    try {
      // Not every close catches a script running: several do.
      for (let i = 0; i < 6; ++i) {
        const page = await browser.newPage();
        await page.goto(site.url);
        await waitForText(page, 23, MENU_FOOTER, {column: 24});
        // The sound started, a setting kept as it changes.
        await page.keyboard.press("ArrowDown");
        await sleep(300);
        await page.close();
      }
      await sleep(500);
      assert.deepEqual(said.split("\n").filter((line) => line.includes("Script terminated")), [], said);
    } finally {
      await browser.close();
    }
  });
});
