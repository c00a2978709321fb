// Both programs in a real browser of each engine, driven by key events as a
// player would, on one browser profile so that what one step saves the next
// one finds. The steps run in order.
import {after, before, describe, test} from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {mkdtempSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {ENGINE, HEADLESS_GZORB, SITE, compareCanvasWith, downloaded, only, readScreen, serveSite, textColour, sleep, startBrowser,
        waitForText} from "./harness.mjs";
import {importPaths} from "./game-files.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";
// Headless Chromium plays into a sound device of its own; headless Firefox
// and the MiniBrowser on a bare X server have none, and their audio never
// runs.
const HEARD = ENGINE === "chromium";
const WHITE = "#ffffff";
const GREY = "#555555";

describe("gzorb and gzorbd in the browser", {timeout: 600000}, () => {
  let site;
  let browser;
  let page;
  const work = mkdtempSync(join(tmpdir(), "gzorb-web-test-"));

  async function open(query = "") {
    await page.goto(site.url + query);
    await page.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
  }

  async function fileBytes(name) {
    return Buffer.from(await page.evaluate((n) => Array.from(Module.FS.readFile(`/gzorb/${n}`)), name));
  }

  const importFile = (path, into = page) => importPaths(into, [path]);

  before(async () => {
    site = await serveSite();
    browser = await startBrowser();
    page = await browser.newPage();
    page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
  });

  after(async () => {
    await browser?.close();
    await site?.close();
    rmSync(work, {recursive: true, force: true});
  });

  test("the page loads and shows the title, then the speed test, then the menu", async (t) => {
    const started = Date.now();
    await page.goto(site.url);
    await waitForText(page, 12, "TESTING SYSTEM SPEED...", {column: 27});
    const toSpeedTest = Date.now() - started;
    const screen = await waitForText(page, 23, MENU_FOOTER, {column: 24});
    t.diagnostic(`load to the speed test ${toSpeedTest} ms, to the menu ${Date.now() - started} ms`);
    assert.equal(screen.rows[11].substr(31, 18), " PLAY GLOMBA-ZORB!");
    assert.equal(await page.title(), "gzorb");
  });

  test("the canvas shows the menu exactly as the headless backend draws it", async () => {
    // A fresh profile has no GZORB.DAT, like the empty folder the headless
    // run starts in.
    const dir = join(work, "headless");
    execFileSync("mkdir", ["-p", dir]);
    writeFileSync(join(dir, "menu.script"), "wait 3\npng menu.png\nkey ESC\n");
    execFileSync(HEADLESS_GZORB, ["--headless", "--script", "menu.script"], {cwd: dir});
    const png = readFileSync(join(dir, "menu.png")).toString("base64");
    const result = await compareCanvasWith(page, png);
    if (result.differing !== 0) {
      writeFileSync(join(process.cwd(), "menu-ACTUAL.png"), Buffer.from(result.actual.split(",")[1], "base64"));
    }
    assert.deepEqual([result.width, result.height], [640, 350]);
    assert.equal(result.differing, 0, `first differing pixel at ${result.firstAt}`);
  });

  test("the menu answers the arrow keys and Enter", async () => {
    // The first item is the one line of the menu printed in text cells, so
    // its colour shows where the highlight is.
    async function playColour(want) {
      let colour = "";
      for (let tries = 0; tries < 40 && colour !== want; ++tries) {
        colour = textColour(await readScreen(page), 12, "PLAY GLOMBA-ZORB!");
        await sleep(25);
      }
      return colour;
    }
    assert.equal(await playColour(WHITE), WHITE);
    await page.keyboard.press("ArrowDown");
    assert.equal(await playColour(GREY), GREY, "the highlight left PLAY");
    await page.keyboard.press("ArrowUp");
    assert.equal(await playColour(WHITE), WHITE, "the highlight came back");
    await page.keyboard.press("ArrowDown");
    assert.equal(await playColour(GREY), GREY);
    await page.keyboard.press("Enter");
    await waitForText(page, 12, "= MOVE BLOCK LEFT & RIGHT", {column: 31});
    await page.keyboard.press("x");
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    // The page itself never moved: no key scrolled it.
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0]);
    // The button and F11 toggle fullscreen; the keys stay with the program.
    await page.click("#fullscreen");
    await page.waitForFunction(() => document.fullscreenElement?.id === "play");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await page.keyboard.press("F11");
    await page.waitForFunction(() => document.fullscreenElement === null);
  });

  test("a game played by keys ends with a high score that is still there after a reload", async (t) => {
    // A GZORB.DAT of the sounds setting alone (ON) reads as a table of
    // zeros, so any score qualifies.
    const settings = join(work, "GZORB.DAT");
    writeFileSync(settings, Buffer.from([1, 0]));
    await importFile(settings);
    await open();
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.keyboard.press("Enter");
    // Holding the down arrow piles the pieces up fast.
    await page.keyboard.down("ArrowDown");
    await waitForText(page, 9, "YOU GOT A HIGH SCORE!", {column: 30, timeout: 180000});
    await page.keyboard.up("ArrowDown");
    const soundBefore = await page.evaluate(() => Module.gzorbSoundBlocks || 0);
    await page.keyboard.type("Web Player");
    if (HEARD) {
      // Each typed letter clicks: the speaker's samples reach the page's
      // audio node.
      await page.waitForFunction((before) => (Module.gzorbSoundBlocks || 0) > before, {timeout: 5000}, soundBefore);
    }
    await sleep(500);
    // The samples the node plays from here on: the table's sweep of 46
    // tones of 0.1 tick, 100 to 1000 Hz.
    await page.evaluate(() => {
      window.gzorbSamples = [];
      const render = Module._gzorb_speaker_render;
      Module._gzorb_speaker_render = (speaker, buffer, count) => {
        render(speaker, buffer, count);
        window.gzorbSamples.push(...new Int16Array(Module.HEAPU8.buffer, buffer, count));
      };
    });
    await page.keyboard.press("Enter");
    await waitForText(page, 23, " PRESS ANY KEY TO EXIT HIGH SCORES ", {column: 24});
    await sleep(800);
    const samples = HEARD ? await page.evaluate(() => window.gzorbSamples) : [];
    // Sounding stretches: runs of samples with no 2 ms of silence inside.
    const stretches = [];
    let start = -1;
    let quiet = 0;
    samples.forEach((sample, i) => {
      if (Math.abs(sample) > 50) {
        start = start < 0 ? i : start;
        quiet = 0;
      } else if (start >= 0 && ++quiet >= 96) {
        stretches.push(i - quiet + 1 - start);
        start = -1;
      }
    });
    const sweepSamples = 46 * 0.1 * (65536 / 1193182) * 48000;
    t.diagnostic(`the sweep sounded ${stretches.map((n) => (n / 48).toFixed(1)).join(" + ")} ms of ${(sweepSamples / 48).toFixed(1)}`);
    // A loaded machine may give the program its turn late enough to open a
    // new run; the pause between runs is not part of the sweep, but every
    // tone must still sound for its whole length (the fades at a break cost
    // a fraction of a millisecond each).
    const heard = stretches.reduce((sum, n) => sum + n, 0);
    if (HEARD) {
      assert.ok(stretches.length >= 1, "the sweep was heard");
      assert.ok(Math.abs(heard - sweepSamples) < 48 * (3 + 0.5 * (stretches.length - 1)),
                `the sweep sounds ${heard} samples (${stretches.join(" + ")}), not ${sweepSamples}`);
    }
    await page.keyboard.press("x");
    await waitForText(page, 14, "PLAY AGAIN?[Y/N]", {column: 33});
    await page.keyboard.press("n");
    await waitForText(page, 23, MENU_FOOTER, {column: 24});

    await open();
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.keyboard.press(" ");
    const table = await waitForText(page, 23, " PRESS ANY KEY TO EXIT HIGH SCORES ", {column: 24});
    assert.equal(table.rows[9].substr(16, 10), "Web Player");
    await page.keyboard.press("x");
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
  });

  test("the designer makes a set, draws and saves it, and the game's chooser loads it", async () => {
    await page.click("#other");
    await page.waitForFunction(() => location.search === "?program=gzorbd" && document.body.dataset.program === "running",
                               {timeout: 30000});
    await waitForText(page, 25, "P r o g r a m m e d");
    await waitForText(page, 0, "Load / make file");
    await page.keyboard.type("webset");
    await waitForText(page, 0, "extension): WEBSET");
    await page.keyboard.press("Enter");
    await waitForText(page, 0, "ERROR: File not found!  Create it?[Y/N]");
    await page.keyboard.press("y");
    await waitForText(page, 14, "File name : WEBSET.GZB");
    await waitForText(page, 18, "Mode: normal");
    // Colour 12 (three steps back from the first colour), one dot at the
    // grid's top left.
    for (const key of ["q", "q", "q", " "]) {
      await page.keyboard.press(key);
      await sleep(100);
    }
    const fresh = await fileBytes("WEBSET.GZB");
    await page.keyboard.press("s");
    await waitForText(page, 0, "Overwrite existing WEBSET.GZB?[Y/N]");
    await page.keyboard.press("y");
    // The progress line may come and go between two looks at the screen;
    // the file changes once the save has written the dot.
    for (let tries = 0; tries < 100 && (await fileBytes("WEBSET.GZB")).equals(fresh); ++tries) {
      await sleep(100);
    }
    for (let tries = 0; tries < 100 && (await readScreen(page)).rows.some((row) => row.includes("Saving")); ++tries) {
      await sleep(100);
    }
    const saved = await fileBytes("WEBSET.GZB");
    assert.equal(saved.subarray(0, 5).toString("latin1"), "Gzorb");
    assert.equal(saved.length, 3406);
    assert.ok(!saved.equals(fresh), "the drawn dot is in the saved set");
    // The save's temporary is gone from the folder (and so from storage).
    assert.deepEqual(await page.evaluate(() => FS.readdir("/gzorb").sort()), [".", "..", "GZORB.DAT", "WEBSET.GZB"]);
    await page.keyboard.press("Escape");
    await waitForText(page, 0, "Load / make file");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.body.dataset.program === "ended");

    await page.goto(site.url);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    const chooser = await waitForText(page, 8, "Sprite Files", {column: 35});
    assert.ok(chooser.rows.some((row) => row.includes("WEBSET")), chooser.rows.join("\n"));
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await waitForText(page, 21, "--=WEBSET=--", {timeout: 20000});
    globalThis.websetBytes = saved;
  });

  test("a set exported and imported again keeps every byte", async () => {
    const downloads = browser.downloads;
    await page.select("#exportName", "WEBSET.GZB");
    await page.click("#export");
    const file = join(downloads, "WEBSET.GZB");
    const exported = await downloaded(browser, "WEBSET.GZB");
    assert.deepEqual(exported, globalThis.websetBytes);

    const copy = join(work, "COPY.GZB");
    renameSync(file, copy);
    await importFile(copy);
    await open();
    assert.deepEqual(await fileBytes("COPY.GZB"), exported);
    assert.deepEqual(readdirSync(downloads), []);
  });

  test("two tabs of the site keep each other's files", async () => {
    const other = await browser.newPage();
    try {
      await other.goto(site.url + "?program=gzorbd");
      await other.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
      const first = join(work, "FIRST.GZB");
      const second = join(work, "SECOND.GZB");
      writeFileSync(first, globalThis.websetBytes);
      writeFileSync(second, globalThis.websetBytes);
      await importFile(first);
      // Polled by time: a page in the background draws no frames.
      await other.waitForFunction(() => FS.readdir("/gzorb").includes("FIRST.GZB"), {timeout: 5000, polling: 100});
      await importFile(second, other);
      await page.waitForFunction(() => FS.readdir("/gzorb").includes("SECOND.GZB"), {timeout: 5000, polling: 100});
    } finally {
      await other.close();
      await page.bringToFront();
    }
    await open();
    const names = await page.evaluate(() => FS.readdir("/gzorb"));
    assert.ok(names.includes("FIRST.GZB") && names.includes("SECOND.GZB"), names.join(" "));
  });

  test("at SLOW the piece falls one row a second in wall time", async (t) => {
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.keyboard.press("Enter");
    await sleep(300);
    // Every change of the canvas while nobody presses a key is a fall (or
    // the landing that comes with one); the times of the changes are read
    // at every display frame.
    const changes = await page.evaluate(() => new Promise((done) => {
      const canvas = document.getElementById("screen");
      const context = canvas.getContext("2d");
      let last = null;
      const times = [];
      const started = performance.now();
      function frame(now) {
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let hash = 0;
        for (let i = 0; i < data.length; i += 4) {
          hash = (Math.imul(hash, 31) + data[i] + (data[i + 1] << 8) + (data[i + 2] << 16)) | 0;
        }
        if (last !== null && hash !== last) {
          times.push(now);
        }
        last = hash;
        if (now - started < 9000) {
          requestAnimationFrame(frame);
        } else {
          done(times);
        }
      }
      requestAnimationFrame(frame);
    }));
    const intervals = changes.slice(1).map((time, i) => (time - changes[i]) / 1000).filter((s) => s > 0.3);
    assert.ok(intervals.length >= 5, `falls seen: ${changes.length}`);
    const sorted = [...intervals].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    const mean = intervals.reduce((sum, s) => sum + s, 0) / intervals.length;
    t.diagnostic(`fall intervals at SLOW (s, to a display frame): ${intervals.map((s) => s.toFixed(3)).join(" ")}; ` +
                 `median ${median.toFixed(3)}, mean ${mean.toFixed(3)}`);
    // 1.00 to 1.06 s on an idle machine; the margin is for a loaded one.
    assert.ok(median >= 0.97 && median <= 1.10, `median fall interval ${median} s`);
  });

  test("F12 downloads the screen as the canvas shows it", async () => {
    // The game's question holds the screen still.
    await page.keyboard.press("Escape");
    await waitForText(page, 0, "EXIT GAME");
    await page.keyboard.press("F12");
    const result = await compareCanvasWith(page, (await downloaded(browser, "gzorb-shot.png")).toString("base64"));
    assert.deepEqual([result.width, result.height], [640, 350]);
    assert.equal(result.differing, 0, `first differing pixel at ${result.firstAt}`);
    // F12 is the page's: the question still waits for its answer.
    await waitForText(page, 0, "EXIT GAME");
  });

  test("the site is under 2 MB, installs with every icon it names, and starts again offline",
       only(["chromium"], "the DevTools protocol takes the network away"), async () => {
    const bytes = readdirSync(SITE).reduce((sum, name) => sum + statSync(join(SITE, name)).size, 0);
    assert.ok(bytes < 2 * 1024 * 1024, `${bytes} bytes`);
    // Each icon a PNG of its stated size (the width and height of its
    // header); a 512 pixel one, and one a launcher may cut to its shape.
    const {icons} = JSON.parse(readFileSync(join(SITE, "manifest.webmanifest"), "utf8"));
    for (const icon of icons) {
      const png = readFileSync(join(SITE, icon.src));
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    assert.ok(icons.some((icon) => icon.sizes === "512x512" && (icon.purpose ?? "any").includes("any")));
    assert.ok(icons.some((icon) => icon.purpose?.includes("maskable")));
    await page.setOfflineMode(true);
    try {
      await open();
      await waitForText(page, 12, "TESTING SYSTEM SPEED...", {column: 27});
    } finally {
      await page.setOfflineMode(false);
    }
  });
});
