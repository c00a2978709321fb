// The page's Key map dialog and the map it keeps: keys and gamepad buttons
// learnt by pressing them, the map stored with the other files and in
// force at once and after a reload, a pad without the standard layout made
// usable, and a damaged map refused with the usual keys kept.
import {after, describe, test} from "node:test";
import assert from "node:assert/strict";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {readScreen, sleep, textColour, useSiteAndBrowser, waitForText} from "./harness.mjs";
import {importPaths} from "./game-files.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";
const HIGHLIGHT = "#ffffff";

describe("the Key map dialog", {timeout: 600000}, () => {
  const used = useSiteAndBrowser();
  const work = mkdtempSync(join(tmpdir(), "gzorb-keymap-test-"));
  after(() => rmSync(work, {recursive: true, force: true}));

  async function menu(page) {
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.focus("#screen");
  }

  // The colour of the menu's first line: white while it is highlighted.
  const playLine = async (page) => textColour(await readScreen(page), 12, "PLAY GLOMBA-ZORB!");
  // Waits (a few seconds at most) for the first line to take `colour`.
  async function playLineTurns(page, colour) {
    for (let i = 0; i < 50 && await playLine(page) !== colour; ++i) {
      await sleep(100);
    }
    return playLine(page);
  }
  // Waits for the dialog to show `pattern` as the inputs of `key`.
  const shows = (page, key, pattern) => page.waitForFunction(
    (k, p) => new RegExp(p).test(document.querySelector(`#keyMapRows tr[data-key="${k}"] td:nth-child(3)`).textContent),
    {timeout: 5000}, key, pattern.source).then(() => shown(page, key));

  // The inputs the dialog shows for `key`.
  const shown = (page, key) => page.$eval(`#keyMapRows tr[data-key="${key}"] td:nth-child(3)`, (e) => e.textContent);

  async function change(page, key) {
    await page.click(`#keyMapRows tr[data-key="${key}"] .change`);
    await page.waitForFunction((k) => document.querySelector(`#keyMapRows tr[data-key="${k}"].listening`), {}, key);
  }

  async function saveDialog(page) {
    await page.click("#keyMapSave");
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Key map saved"));
  }

  // The file as the browser's storage holds it, as text; null for none.
  const stored = (page, name) => page.evaluate((key) => new Promise((resolve, reject) => {
    const request = indexedDB.open("/gzorb");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const get = request.result.transaction(["FILE_DATA"]).objectStore("FILE_DATA").get(`/gzorb/${key}`);
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
      get.onerror = () => reject(get.error);
    };
  }), name);

  test("a key is learnt by pressing it, stored as GZKEYS.TXT and in force at once and after a reload", async () => {
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await menu(page);
    await page.click("#keyMap");
    assert.ok(await page.$eval("#keyMapDialog", (e) => e.open));
    assert.equal(await page.$$eval("#keyMapRows tr", (rows) => rows.length), 16);
    assert.match(await shown(page, "Down"), /^ArrowDown PadDpadDown PadLeftStickDown$/);
    await change(page, "Down");
    // A real key press, its code whatever the layout: nothing reaches the
    // program while the dialog is open.
    await page.keyboard.press("j");
    assert.match(await shown(page, "Down"), /^KeyJ ArrowDown /);
    // The key the program's own S was is moved, and said so.
    await change(page, "S");
    await page.keyboard.press("j");
    assert.match(await page.$eval("#keyMapNote", (e) => e.textContent), /KeyJ is chosen for DROP, MENU DOWN already/);
    await page.keyboard.press("p");
    assert.match(await shown(page, "S"), /^KeyP KeyS$/);
    assert.match(await page.$eval("#keyMapNote", (e) => e.textContent), /^KeyP no longer types PAUSE$/);
    assert.match(await shown(page, "P"), /^PadStart$/);
    assert.equal(await playLine(page), HIGHLIGHT, "no key reached the program");
    await saveDialog(page);
    assert.match(await stored(page, "GZKEYS.TXT"), /\[gzorb\]\nKeyJ = Down\nKeyP = S\n\n\[gzorbd\]\n$/);
    // Export and Export all offer it with the other files.
    assert.ok((await page.$$eval("#exportName option", (o) => o.map((e) => e.value))).includes("GZKEYS.TXT"));

    await page.focus("#screen");
    await page.keyboard.press("j");
    assert.equal(await playLineTurns(page, "#555555"), "#555555", "J moved the highlight down");
    await page.reload();
    await menu(page);
    await page.keyboard.press("j");
    assert.equal(await playLineTurns(page, "#555555"), "#555555", "the stored map is read at start");
    await page.close();
  });

  test("a pad without the standard layout types nothing until its buttons are mapped in the dialog", async () => {
    const page = await used.browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const pad = {index: 0, id: "Odd pad", connected: true, mapping: "", axes: [0, -1],
                   buttons: Array.from({length: 8}, () => ({pressed: false, value: 0}))};
      window.fakePad = pad;
      navigator.getGamepads = () => [pad];
    });
    await page.goto(used.site.url);
    await menu(page);
    const keys = [];
    await page.exposeFunction("sawKey", (k) => keys.push(k));
    await page.evaluate(() => {
      window.addEventListener("keydown", (e) => sawKey(e.key));
      const event = new Event("gamepadconnected");
      event.gamepad = fakePad;
      window.dispatchEvent(event);
    });
    assert.match(await page.$eval("#status", (e) => e.textContent), /^Gamepad Odd pad is not used until its buttons are mapped/);
    const set = (what) => page.evaluate((w) => {
      if (w.button !== undefined) {
        fakePad.buttons[w.button].pressed = w.pressed;
      } else {
        fakePad.axes[w.axis] = w.value;
      }
    }, what);
    const tap = async (button) => {
      await set({button, pressed: true});
      await sleep(100);
      await set({button, pressed: false});
      await sleep(100);
    };
    await tap(5);
    assert.deepEqual(keys, []);

    await page.click("#keyMap");
    await change(page, "Enter");
    await tap(5);
    assert.match(await shows(page, "Enter", /JoyButton5$/), /JoyButton5$/);
    // An axis that rests at one end (a trigger) is pressed by going to the
    // other, not by resting.
    await change(page, "Down");
    await set({axis: 1, value: 1});
    assert.match(await shows(page, "Down", /JoyAxis1\+$/), /JoyAxis1\+$/);
    await set({axis: 1, value: -1});
    await sleep(100);
    // The keyboard's Down arrow made Up: the pad's Down, which the page
    // sends as that key's event, stays Down, as the page's devices type PC
    // keys.
    await change(page, "Up");
    await page.keyboard.press("ArrowDown");
    await saveDialog(page);
    keys.length = 0;
    await page.focus("#screen");
    await set({axis: 1, value: 1});
    assert.equal(await playLineTurns(page, "#555555"), "#555555", "the axis moved the highlight down");
    await set({axis: 1, value: -1});
    await sleep(100);
    await tap(5);
    await waitForText(page, 9, "H O W   T O   P L A Y", {timeout: 10000});
    assert.deepEqual(keys, ["ArrowDown", "Enter"]);
    await page.close();
  });

  test("a damaged map is refused with its line and reason, and the usual keys stay", async () => {
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await menu(page);
    const file = join(work, "GZKEYS.TXT");
    writeFileSync(file, "[gzorb]\nKeyJ = Down\nKeyJ = Up\n");
    await importPaths(page, [file]);
    assert.match(await page.$eval("#status", (e) => e.textContent),
                 /^Imported GZKEYS\.TXT; key map \/gzorb\/GZKEYS\.TXT refused, line 3: KeyJ stands for Down on line 2 already, not also for Up$/);
    await page.focus("#screen");
    await page.keyboard.press("j");
    await page.keyboard.press("ArrowDown");
    assert.equal(await playLineTurns(page, "#555555"), "#555555");
    await page.keyboard.press("ArrowUp");
    assert.equal(await playLineTurns(page, HIGHLIGHT), HIGHLIGHT, "J did nothing: one arrow down and one up");
    await page.reload();
    await menu(page);
    assert.match(await page.$eval("#status", (e) => e.textContent), /^Key map \/gzorb\/GZKEYS\.TXT refused, line 3: /);
    await page.click("#keyMap");
    assert.match(await page.$eval("#keyMapNote", (e) => e.textContent),
                 /^GZKEYS\.TXT is refused \(line 3: KeyJ stands for Down on line 2 already, not also for Up\)/);
    await page.close();
  });
});
