// The site on a phone, by touch and with a gamepad, and the keys the page
// leaves to the browser. Each test opens its own page on one browser.
import {after, describe, test} from "node:test";
import assert from "node:assert/strict";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {readScreen, sleep, textColour, useSiteAndBrowser, waitForMenuGone, waitForText} from "./harness.mjs";
import {importPaths} from "./game-files.mjs";
import {PHONE_LANDSCAPE, PHONE_PORTRAIT, centreOf, compose, fingerOn, tapKey, touchPage} from "./touch.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";

describe("the site by touch, by gamepad and with the browser's keys", {timeout: 600000}, () => {
  const used = useSiteAndBrowser();
  const work = mkdtempSync(join(tmpdir(), "gzorb-play-test-"));

  after(() => rmSync(work, {recursive: true, force: true}));

  const phonePage = (size, query = "") => touchPage(used.browser.browser, used.site.url + query, size);

  // Imports a GZORB.DAT of the sounds setting alone (ON), which reads as a
  // table of zeros (any score qualifies), and starts the game again.
  async function importSoundsOn(page) {
    const settings = join(work, "GZORB.DAT");
    writeFileSync(settings, Buffer.from([1, 0]));
    await importPaths(page, [settings]);
    await page.reload();
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
  }

  test("a whole game and the high-score name by touch on a phone", async () => {
    const page = await phonePage(PHONE_PORTRAIT);
    await importSoundsOn(page);
    await tapKey(page, "Enter");
    await waitForMenuGone(page);
    // A finger held on the down arrow repeats it and piles the pieces up.
    const down = await fingerOn(page, "Down");
    await waitForText(page, 9, "YOU GOT A HIGH SCORE!", {column: 30, timeout: 180000});
    await down.lift();
    // The name box brings up the device's keyboard, which types into the
    // page's text box, each keyboard its own way: composing a word (and
    // correcting it), inserting text without key events, and Backspace as
    // a key event; then the on-screen keys.
    await page.waitForFunction(() => document.activeElement.id === "typing", {timeout: 5000});
    await compose(page, ["T", "Th", "Thu", "Thum", "Thumv", "Thum", "Thumb", "Thumbs"], "Thumbs");
    await page.keyboard.sendCharacter("!");
    await page.keyboard.press("Backspace");
    await compose(page, ["?"], "?");
    await tapKey(page, "Backspace");
    await waitForText(page, 13, `  Thumbs${"_".repeat(14)}`);
    await tapKey(page, "Backspace");
    await tapKey(page, "Enter");
    const table = await waitForText(page, 23, " PRESS ANY KEY TO EXIT HIGH SCORES ", {column: 24});
    assert.equal(table.rows[9].substr(16, 6), "Thumb ");
    // With the name typed the keyboard goes away.
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "typing");
    await tapKey(page, "Space");
    await waitForText(page, 14, "PLAY AGAIN?[Y/N]", {column: 33});
    await tapKey(page, "N");
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.close();
  });

  test("the designer by touch: a file name typed, a dot drawn with the compact keys, saved", async () => {
    const page = await phonePage(PHONE_LANDSCAPE, "?program=gzorbd");
    await waitForText(page, 0, "Load / make file");
    await page.waitForFunction(() => document.activeElement.id === "typing", {timeout: 5000});
    await compose(page, ["s", "sh", "shi", "ship"], "ship");
    await waitForText(page, 0, "extension): SHIP");
    await tapKey(page, "Enter");
    await waitForText(page, 0, "Create it?[Y/N]");
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "typing");
    await tapKey(page, "Y");
    await waitForText(page, 18, "Mode: normal");
    await page.touchscreen.tap(...await centreOf(page, "#padMoreToggle"));
    for (const key of ["A", "A", "Space"]) {
      await tapKey(page, key);
      await sleep(100);
    }
    await tapKey(page, "S");
    await waitForText(page, 0, "Overwrite existing SHIP.GZB?[Y/N]");
    const before = await page.evaluate(() => Array.from(FS.readFile("/gzorb/SHIP.GZB")).join());
    await tapKey(page, "Y");
    await page.waitForFunction((b) => Array.from(FS.readFile("/gzorb/SHIP.GZB")).join() !== b, {timeout: 10000}, before);
    await tapKey(page, "Escape");
    await waitForText(page, 0, "Load / make file");
    await page.close();
  });

  test("a gamepad types the desktop's keys: one key a button, held directions repeat", async () => {
    const page = await used.browser.newPage();
    // A standard-mapping pad whose state the test sets.
    await page.evaluateOnNewDocument(() => {
      const pad = {index: 0, id: "Test pad", connected: true, mapping: "standard", axes: [0, 0, 0, 0],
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
    // A pad the browser cannot map is not read, and the player is told so
    // when it comes.
    await page.evaluate(() => {
      fakePad.mapping = "";
      const event = new Event("gamepadconnected");
      event.gamepad = fakePad;
      window.dispatchEvent(event);
    });
    for (const button of [0, 13]) {
      await set({button, pressed: true});
      await sleep(600);
      await set({button, pressed: false});
      await sleep(60);
    }
    assert.deepEqual(keys, []);
    assert.match(await page.$eval("#status", (e) => e.textContent), /^Gamepad Test pad is not used/);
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
    assert.ok(sorted[0] > 0, `a click heard ${sorted[0]} ms after its key`);
    assert.ok(sorted[Math.floor(sorted.length / 2)] < 50, `median ${sorted[Math.floor(sorted.length / 2)]} ms`);
    await page.close();
  });

  // A device that wakes at once rests between the falls' clicks; one that
  // has twice been slow to wake (its resume() resolving late, as Firefox's
  // always does and WebKitGTK's often) runs through the game instead.
  for (const {wakes, lateMs, check} of [
    {wakes: "at once", lateMs: 0,
     check: (seen) => assert.ok(seen.share < 0.5, `the audio device ran ${(seen.share * 100).toFixed(0)} % of the time`)},
    {wakes: "slowly", lateMs: 150,
     check: (seen) => assert.ok(seen.lateShare > 0.9,
                                `the audio device ran ${(seen.lateShare * 100).toFixed(0)} % of the game's last 3 s`)},
  ]) {
    test(`in a game with sound on a device that wakes ${wakes} is let go as it should, and no message port is left open`, async () => {
      // Storage of its own: sounds are off until switched on below.
      const context = await used.browser.browser.createBrowserContext();
      const page = await context.newPage();
      // Every audio context the page makes, to watch its state, and every
      // message channel, to see it closed: WebKit keeps an open one's ports
      // in another process and asks there about each at every message any
      // port of the page receives.
      await page.evaluateOnNewDocument((lateMs) => {
        const Made = window.AudioContext;
        window.gzorbContexts = [];
        window.AudioContext = class extends Made {
          constructor(...options) {
            super(...options);
            window.gzorbContexts.push(this);
          }
          resume() {
            return super.resume().then(() => new Promise((resolve) => setTimeout(resolve, lateMs)));
          }
        };
        const Channel = window.MessageChannel;
        window.gzorbOpenPorts = new Set();
        window.MessageChannel = class extends Channel {
          constructor() {
            super();
            window.gzorbOpenPorts.add(this.port1).add(this.port2);
          }
        };
        const close = MessagePort.prototype.close;
        MessagePort.prototype.close = function () {
          window.gzorbOpenPorts.delete(this);
          return close.call(this);
        };
      }, lateMs);
      await page.goto(used.site.url);
      await waitForText(page, 23, MENU_FOOTER, {column: 24});
      await page.keyboard.press("Enter");
      await waitForMenuGone(page);
      // Sounds on (once the game reads keys): each fall, a second apart at
      // SLOW, clicks.
      await sleep(1000);
      await page.keyboard.press("s");
      await sleep(1500);
      const seen = await page.evaluate(async () => {
        const context = window.gzorbContexts.at(-1);
        const tonesBefore = (Module.gzorbSoundStarts || []).length;
        const states = [];
        for (const end = performance.now() + 6000; performance.now() < end;) {
          states.push(context.state === "running" ? 1 : 0);
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        const share = (list) => list.reduce((a, b) => a + b, 0) / list.length;
        return {share: share(states), lateShare: share(states.slice(states.length / 2)),
                kind: Module.gzorbSoundKind, blocks: Module.gzorbSoundBlocks, state: context.state, tones: (Module.gzorbSoundStarts || []).length - tonesBefore, openPorts: window.gzorbOpenPorts.size};
      });
      await context.close();
      assert.ok(seen.tones >= 4, `${seen.tones} clicks heard in 6 s of falls ${JSON.stringify(seen)}`);
      check(seen);
      assert.equal(seen.openPorts, 0, "message ports left open");
    });
  }

  test("sound stopped while it is still being set up closes its audio context once", async () => {
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    const rejected = await page.evaluate(async () => {
      const reasons = [];
      addEventListener("unhandledrejection", (event) => reasons.push(String(event.reason)));
      // A page whose sound has not started yet: a fresh start, stopped at once.
      window.gzorbSound.stop();
      const starting = window.gzorbSound.start(Module);
      window.gzorbSound.stop();
      await starting;
      await new Promise((resolve) => setTimeout(resolve, 500));
      return reasons;
    });
    await page.close();
    assert.deepEqual(rejected, []);
  });
});
