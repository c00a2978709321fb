// The site on a phone, by touch and with a gamepad, and the keys the page
// leaves to the browser. Each test opens its own page on one browser.
import {after, describe, test} from "node:test";
import assert from "node:assert/strict";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {readScreen, sleep, textColour, useSiteAndBrowser, waitForMenuGone, waitForText} from "./harness.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";
const PHONES = [
  {name: "portrait", width: 390, height: 844},
  {name: "landscape", width: 844, height: 390},
];

describe("the site by touch, by gamepad and with the browser's keys", {timeout: 600000}, () => {
  const used = useSiteAndBrowser();
  const work = mkdtempSync(join(tmpdir(), "gzorb-play-test-"));

  after(() => rmSync(work, {recursive: true, force: true}));

  async function phonePage({width, height}, query = "") {
    const page = await used.browser.newPage();
    await page.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await page.goto(used.site.url + query);
    await page.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
    return page;
  }

  async function tapKey(page, key) {
    const box = await (await page.$(`#pad button[data-key="${key}"]`)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  }

  // Everything the player needs, outside the viewport: [id or label, box].
  function offScreen(page) {
    return page.evaluate(() => [...document.querySelectorAll("#bar > :not([hidden]), #pad button, #typing, #screen")]
      .filter((e) => e.getClientRects().length > 0)
      .map((e) => [e.id || e.textContent, e.getBoundingClientRect()])
      .filter(([, r]) => r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5)
      .map(([name, r]) => `${name} ${Math.round(r.left)},${Math.round(r.top)} to ${Math.round(r.right)},${Math.round(r.bottom)}`));
  }

  // Imports a GZORB.DAT of the sounds setting alone (ON), which reads as a
  // table of zeros (any score qualifies), and starts the game again.
  async function importSoundsOn(page) {
    const settings = join(work, "GZORB.DAT");
    writeFileSync(settings, Buffer.from([1, 0]));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#import")]);
    await chooser.accept([settings]);
    await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Imported"));
    await page.reload();
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
  }

  for (const phone of PHONES) {
    test(`at ${phone.width}x${phone.height} the picture, the keys and the toolbar all fit`, async () => {
      const page = await phonePage(phone);
      await waitForText(page, 23, MENU_FOOTER, {column: 24});
      // A long status line wraps the toolbar rather than pushing it off.
      await page.evaluate(() => {
        document.getElementById("status").textContent = "Saving to the browser's storage failed: a long reason";
      });
      await page.evaluate(() => document.getElementById("padMoreToggle").click());
      assert.deepEqual(await offScreen(page), []);
      assert.equal(await page.$eval("#pad", (e) => e.hidden), false, "a touch screen shows the keys");
      // The picture is drawn at the canvas's size in device pixels.
      const [canvas, css] = await page.$eval("#screen", (e) => [[e.width, e.height], [e.clientWidth, e.clientHeight]]);
      assert.ok(Math.abs(canvas[0] - css[0] * 3) <= 1 && Math.abs(canvas[1] - css[1] * 3) <= 1, `${canvas} for ${css}`);
      await page.close();
    });
  }

  test("a whole game and the high-score name by touch on a phone", async () => {
    const page = await phonePage(PHONES[0]);
    await importSoundsOn(page);
    await tapKey(page, "Enter");
    await waitForMenuGone(page);
    // A finger held on the down arrow repeats it and piles the pieces up.
    const down = await (await page.$('#pad button[data-key="Down"]')).boundingBox();
    await page.touchscreen.touchStart(down.x + down.width / 2, down.y + down.height / 2);
    await waitForText(page, 9, "YOU GOT A HIGH SCORE!", {column: 30, timeout: 180000});
    await page.touchscreen.touchEnd();
    // The name box brings up the device's keyboard, which types into the
    // page's text box: text arrives as input, with no key events.
    await page.waitForFunction(() => document.activeElement.id === "typing", {timeout: 5000});
    for (const c of "Thumb") {
      await page.keyboard.sendCharacter(c);
    }
    await tapKey(page, "Backspace");
    await tapKey(page, "Enter");
    const table = await waitForText(page, 23, " PRESS ANY KEY TO EXIT HIGH SCORES ", {column: 24});
    assert.equal(table.rows[9].substr(16, 5), "Thum ");
    // With the name typed the keyboard goes away.
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "typing");
    await tapKey(page, "Space");
    await waitForText(page, 14, "PLAY AGAIN?[Y/N]", {column: 33});
    await tapKey(page, "N");
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.close();
  });

  async function centre(page, selector) {
    const box = await (await page.$(selector)).boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  }

  test("the designer by touch: a file name typed, a dot drawn with the compact keys, saved", async () => {
    const page = await phonePage(PHONES[1], "?program=gzorbd");
    await waitForText(page, 0, "Load / make file");
    await page.waitForFunction(() => document.activeElement.id === "typing", {timeout: 5000});
    for (const c of "tap") {
      await page.keyboard.sendCharacter(c);
    }
    await waitForText(page, 0, "extension): TAP");
    await tapKey(page, "Enter");
    await waitForText(page, 0, "Create it?[Y/N]");
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "typing");
    await tapKey(page, "Y");
    await waitForText(page, 18, "Mode: normal");
    await page.touchscreen.tap(...await centre(page, "#padMoreToggle"));
    for (const key of ["A", "A", "Space"]) {
      await tapKey(page, key);
      await sleep(100);
    }
    await tapKey(page, "S");
    await waitForText(page, 0, "Overwrite existing TAP.GZB?[Y/N]");
    const before = await page.evaluate(() => Array.from(FS.readFile("/gzorb/TAP.GZB")).join());
    await tapKey(page, "Y");
    await page.waitForFunction((b) => Array.from(FS.readFile("/gzorb/TAP.GZB")).join() !== b, {timeout: 10000}, before);
    await tapKey(page, "Escape");
    await waitForText(page, 0, "Load / make file");
    await page.close();
  });

  test("a gamepad types the desktop's keys: one key a button, held directions repeat", async () => {
    const page = await used.browser.newPage();
    // A standard-mapping pad whose state the test sets.
    await page.evaluateOnNewDocument(() => {
      const pad = {index: 0, connected: true, mapping: "standard", axes: [0, 0, 0, 0],
                   buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
      window.fakePad = pad;
      navigator.getGamepads = () => [pad];
    });
    await page.goto(used.site.url);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    const keys = [];
    await page.exposeFunction("sawKey", (k) => keys.push(k));
    await page.evaluate(() => window.addEventListener("keydown", (e) => sawKey(`${e.key}${e.repeat ? "*" : ""}`)));
    const set = (what) => page.evaluate((w) => {
      if (w.button !== undefined) {
        fakePad.buttons[w.button].pressed = w.pressed;
      } else {
        fakePad.axes[w.axis] = w.value;
      }
    }, what);
    // d-pad down, held past the repeat delay, then the stick up.
    await set({button: 13, pressed: true});
    await sleep(800);
    await set({button: 13, pressed: false});
    await sleep(100);
    await set({axis: 1, value: -0.7});
    await sleep(100);
    await set({axis: 1, value: -0.3});  // still held: above the release line
    await sleep(100);
    await set({axis: 1, value: 0});
    await sleep(100);
    const downs = keys.filter((k) => k.startsWith("ArrowDown"));
    assert.equal(downs[0], "ArrowDown");
    assert.ok(downs.length >= 3 && downs.slice(1).every((k) => k === "ArrowDown*"), keys.join(" "));
    assert.deepEqual(keys.filter((k) => k.startsWith("ArrowUp")), ["ArrowUp"]);
    // The highlight went down and came back up by one: on HOW TO PLAY.
    const highlight = async () => textColour(await readScreen(page), 12, "PLAY GLOMBA-ZORB!");
    assert.equal(await highlight(), "#555555");
    keys.length = 0;
    for (const [button, key] of [[0, "Enter"], [1, "Escape"], [2, " "], [3, "Y"], [8, "N"], [9, "P"], [4, ","], [5, "."]]) {
      await set({button, pressed: true});
      await sleep(60);
      await set({button, pressed: false});
      await sleep(60);
      assert.deepEqual(keys.splice(0), [key], `button ${button}`);
    }
    await page.close();
  });

  test("keys no program reads are the browser's, Tab reaches the page's buttons, the programs' keys reach them", async () => {
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    // What the page did with each key: a key the browser is to act on is
    // left without preventDefault.
    await page.evaluate(() => {
      window.keptFromBrowser = {};
      window.addEventListener("keydown", (e) => {
        window.keptFromBrowser[`${e.altKey ? "Alt+" : ""}${e.shiftKey ? "Shift+" : ""}${e.key}`] = e.defaultPrevented;
      });
    });
    for (const key of ["F3", "F5", "F6", "F7"]) {
      await page.keyboard.press(key);
    }
    for (const key of ["ArrowLeft", "d", "f"]) {
      await page.keyboard.down("Alt");
      await page.keyboard.press(key);
      await page.keyboard.up("Alt");
    }
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("F1");
    const kept = await page.evaluate(() => window.keptFromBrowser);
    assert.deepEqual(kept, {
      F3: false, F5: false, F6: false, F7: false, "Alt+ArrowLeft": false, "Alt+d": false, "Alt+f": false,
      ArrowDown: true, F1: true, "Alt+Alt": false,
    });
    // The arrow moved the highlight; none of the browser's keys did.
    assert.equal(textColour(await readScreen(page), 12, "PLAY GLOMBA-ZORB!"), "#555555");
    // Shift+Tab from the picture reaches the toolbar's last control; Enter
    // there presses it instead of choosing in the program.
    await page.focus("#screen");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    assert.equal(await page.evaluate(() => document.activeElement.id), "exportAll");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("status").textContent !== "");
    await sleep(300);
    assert.ok((await readScreen(page)).rows[22].includes(MENU_FOOTER), "Enter stayed with the button");
    // The button, once pressed, gives the keys back to the program.
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await page.keyboard.press("ArrowUp");
    let colour = "";
    for (let i = 0; i < 40 && colour !== "#ffffff"; ++i) {
      colour = textColour(await readScreen(page), 12, "PLAY GLOMBA-ZORB!");
      await sleep(25);
    }
    assert.equal(colour, "#ffffff");
    await page.close();
  });

  test("a key's click is heard within 50 ms of the key", async (t) => {
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await importSoundsOn(page);
    // The first key starts the sound; the clicks after it are timed.
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction(() => Module.gzorbSoundKind !== undefined, {timeout: 5000});
    await sleep(500);
    const delays = [];
    for (let i = 0; i < 8; ++i) {
      const before = await page.evaluate(() => {
        window.keyAt = null;
        window.addEventListener("keydown", (e) => {
          window.keyAt ??= e.timeStamp;
        }, {capture: true, once: true});
        return (Module.gzorbSoundStarts || []).length;
      });
      await page.keyboard.press(i % 2 ? "ArrowUp" : "ArrowDown");
      await page.waitForFunction((n) => (Module.gzorbSoundStarts || []).length > n, {timeout: 5000}, before);
      delays.push(await page.evaluate((n) => {
        const start = Module.gzorbSoundStarts[n];
        const heardAt = start.stamp.performanceTime + (start.frame / 48000 - start.stamp.contextTime) * 1000;
        return heardAt - window.keyAt;
      }, before));
      await sleep(150);
    }
    // After a quiet spell the audio device rests; its first click wakes it.
    await sleep(3000);
    const quiet = await page.evaluate(async () => {
      const before = (Module.gzorbSoundStarts || []).length;
      let keyAt = 0;
      window.addEventListener("keydown", (e) => {
        keyAt = e.timeStamp;
      }, {capture: true, once: true});
      window.dispatchEvent(new KeyboardEvent("keydown", {key: "ArrowDown", code: "ArrowDown"}));
      window.dispatchEvent(new KeyboardEvent("keyup", {key: "ArrowDown", code: "ArrowDown"}));
      while ((Module.gzorbSoundStarts || []).length === before) {
        await new Promise((r) => setTimeout(r, 5));
      }
      const start = Module.gzorbSoundStarts[before];
      return start.stamp.performanceTime + (start.frame / 48000 - start.stamp.contextTime) * 1000 - keyAt;
    });
    t.diagnostic(`after 3 s of quiet: key to sound ${quiet.toFixed(1)} ms`);
    const kind = await page.evaluate(() => Module.gzorbSoundKind);
    const latency = await page.evaluate(() => Module.gzorbSoundStarts.at(-1).outputLatency);
    const base = await page.evaluate(() => Module.gzorbSoundStarts.at(-1).baseLatency);
    t.diagnostic(`${kind}: key to sound ${delays.map((d) => d.toFixed(1)).join(" ")} ms (output latency ${(latency * 1000).toFixed(1)} ms, base ${(base * 1000).toFixed(1)} ms)`);
    assert.equal(kind, "worklet");
    const sorted = [...delays].sort((a, b) => a - b);
    assert.ok(sorted[Math.floor(sorted.length / 2)] < 50, `median ${sorted[Math.floor(sorted.length / 2)]} ms`);
    await page.close();
  });
});
