// A game in a tab that goes into the background pauses, as P pauses it, and
// stays paused when the tab comes back until the player presses P.
import {test} from "node:test";
import assert from "node:assert/strict";
import {readScreen, sleep, useSiteAndBrowser, waitForText} from "./harness.mjs";

const used = useSiteAndBrowser();

test("a game in a hidden tab pauses until P", {timeout: 120000}, async () => {
  const page = await used.browser.newPage();
  page.on("pageerror", (e) => console.error(`page error: ${e.message}`));
  await page.goto(used.site.url);
  await waitForText(page, 23, " PRESS SPACE TO VIEW HIGH SCORES ", {column: 24});
  await page.keyboard.press("Enter");
  await waitForText(page, 16, "LINES", {column: 45});
  assert.equal((await readScreen(page)).rows[16].substr(64, 6), "      ", "not paused before");

  // Another tab in front hides this one, as the player switching tabs does.
  const other = await used.browser.newPage();
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.visibilityState), "hidden");
  // Nothing is drawn while nobody can see it: the pause shows on return,
  // and only a pause taken while hidden can show there, since the game
  // looks at the tab's visibility and nothing else.
  await sleep(3000);
  await page.bringToFront();
  assert.equal(await page.evaluate(() => document.visibilityState), "visible");
  await waitForText(page, 17, "PAUSED", {column: 65, timeout: 5000});
  await sleep(1500);
  // "PAUSED" blinks between grey and white, but it stays.
  assert.equal((await readScreen(page)).rows[16].substr(64, 6), "PAUSED", "still paused after the tab came back");

  await page.keyboard.press("p");
  const deadline = Date.now() + 10000;
  let label = "PAUSED";
  while (Date.now() < deadline && label !== "      ") {
    await sleep(50);
    label = (await readScreen(page)).rows[16].substr(64, 6);
  }
  assert.equal(label, "      ", "P ended the pause");
  await other.close();
  await page.close();
});
