// Replays in the page as players make and send them: a game played in the
// page is kept and listed, exported, and made into a link that another
// browser opens and watches to the same end; a replay imported from the
// disk is watched with the viewer's keys; a link too long for a chat
// program offers the file instead; a damaged link is refused, nothing kept.
import {after, describe, test} from "node:test";
import assert from "node:assert/strict";
import {mkdtempSync, readFileSync, rmSync, writeFileSync} from "node:fs";
import {randomBytes} from "node:crypto";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {downloaded, sleep, startBrowser, useSiteAndBrowser, waitForMenuGone, waitForText} from "./harness.mjs";
import {importPaths} from "./game-files.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";
const MAGIC = Buffer.from("GZORB REPLAY\r\n\x1a\n", "latin1");

describe("replays in the page", {timeout: 300000}, () => {
  const used = useSiteAndBrowser();
  const work = mkdtempSync(join(tmpdir(), "gzorb-replay-test-"));
  after(() => rmSync(work, {recursive: true, force: true}));
  const shared = {};

  const listed = (page) => page.$$eval("#exportName option", (options) => options.map((o) => o.value));
  const ended = (page) => page.waitForFunction(() => document.body.dataset.program === "ended", {timeout: 60000})
    .then(() => page.$eval("#overlayText", (e) => e.textContent));

  test("a game played here is kept, and its link plays it in another browser to the same end", async () => {
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.keyboard.press("Enter");
    await waitForMenuGone(page);
    // The first piece dropped to the floor: a score that is not 0.
    await page.keyboard.down("ArrowDown");
    await sleep(2500);
    await page.keyboard.up("ArrowDown");
    await page.keyboard.press("Escape");
    await waitForText(page, 12, "SURE YOU WANT TO EXIT GAME?");
    await page.keyboard.press("y");
    await waitForText(page, 23, MENU_FOOTER, {column: 24});

    await page.waitForFunction(() => [...document.querySelectorAll("#exportName option")]
      .some((o) => /^last-.*-score-[1-9][0-9]*-1\.gzr$/.test(o.value)), {timeout: 10000});
    const name = (await listed(page)).find((n) => n.endsWith(".gzr"));
    const score = name.match(/-score-(\d+)-/)[1];
    // Kept in the browser's storage, apart from the programs' folder.
    assert.deepEqual(await page.evaluate(() => FS.readdir("/gzorb").filter((n) => n.endsWith(".gzr"))), []);
    await page.reload();
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    assert.ok((await listed(page)).includes(name), "the replay is still there after a reload");
    await page.select("#exportName", name);
    assert.equal(await page.$eval("#watch", (e) => e.hidden), false);

    await page.click("#export");
    const exported = await downloaded(used.browser, name);
    assert.deepEqual(exported.subarray(0, 16), MAGIC);
    shared.replay = join(work, "mine.gzr");
    writeFileSync(shared.replay, exported);

    await page.click("#shareLink");
    await page.waitForFunction(() => document.getElementById("linkDialog").open);
    const link = await page.$eval("#linkText", (e) => e.value);
    assert.ok(link.startsWith(`${used.site.url}#replay=`), link);
    assert.ok(link.length < 8192, `${link.length} characters`);
    assert.match(await page.$eval("#linkSaid", (e) => e.textContent), /the game is in the link itself/);
    await page.close();

    // A friend's browser, with nothing stored.
    const friend = await startBrowser();
    try {
      const tab = await friend.newPage();
      await tab.goto(link);
      await waitForText(tab, 25, `END OF REPLAY: score ${score}, lines 0, level 1`, {timeout: 60000});
      await tab.keyboard.press("Enter");
      assert.equal(await ended(tab), `The replay has ended: score ${score}, lines 0, level 1.`);
      assert.deepEqual(await tab.evaluate(() => FS.readdir("/gzorb")), [".", ".."], "the friend's folder was written");
    } finally {
      await friend.close();
    }
  });

  test("a replay imported from the disk is watched, faster, paused and left", async () => {
    assert.ok(shared.replay, "the first test made the replay");
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await importPaths(page, [shared.replay]);
    await page.select("#exportName", "mine.gzr");
    await Promise.all([page.waitForNavigation(), page.click("#watch")]);
    assert.match(page.url(), /\?replay=mine\.gzr$/);
    await waitForText(page, 25, "REPLAY 1x");
    await page.keyboard.press("3");
    await waitForText(page, 25, "REPLAY 4x");
    await page.keyboard.press("p");
    await waitForText(page, 25, "REPLAY PAUSED");
    await page.keyboard.press("Escape");
    assert.equal(await ended(page), "The replay has ended.");
    assert.equal(await page.$eval("#playInstead", (e) => e.hidden), false);
    await page.close();
  });

  test("a link too long for a chat program says so and offers the file", async () => {
    const page = await used.browser.newPage();
    await page.goto(used.site.url);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    const big = join(work, "big.gzr");
    writeFileSync(big, randomBytes(12 * 1024));
    await importPaths(page, [big]);
    await page.select("#exportName", "big.gzr");
    await page.click("#shareLink");
    await page.waitForFunction(() => document.getElementById("linkDialog").open);
    assert.match(await page.$eval("#linkSaid", (e) => e.textContent), /would be 1[67] KB long, too long for most chat programs/);
    assert.equal(await page.$eval("#linkText", (e) => e.hidden), true);
    await page.click("#linkFile");
    assert.deepEqual(await downloaded(used.browser, "big.gzr"), readFileSync(big));
    await page.close();
  });

  test("a damaged link is refused with why, and nothing is kept", async () => {
    const cases = [
      ["#replay=not*base64", "This replay cannot be watched: the link is damaged: it holds characters no link of a replay has."],
      ["#replay=AAAA", "This replay cannot be watched: the link is damaged: it does not unpack."],
      // Deflated bytes that are no replay.
      ["#replay=y0jNyclXKMlILUrVUSjPL8pJAQA", "This replay cannot be watched: not a gzorb replay (it does not start as one)"],
    ];
    const friend = await startBrowser();
    try {
      for (const [fragment, said] of cases) {
        const tab = await friend.newPage();
        await tab.goto(used.site.url + fragment);
        await tab.waitForFunction(() => document.body.dataset.program === "failed", {timeout: 30000});
        assert.equal(await tab.$eval("#overlayText", (e) => e.textContent), said, fragment);
        assert.deepEqual(await tab.evaluate(() => FS.readdir("/gzorb")), [".", ".."]);
        await tab.close();
      }
    } finally {
      await friend.close();
    }
  });
});
