// The page on phones and tablets as players hold them: several fingers at
// once, fullscreen, pinches, keys within a thumb's reach and large enough
// for one, and the keys shown by themselves without that being kept.
import {describe, test} from "node:test";
import assert from "node:assert/strict";
import {sleep, useSiteAndBrowser, waitForText} from "./harness.mjs";
import {
  PHONE_LANDSCAPE, PHONE_PORTRAIT, TABLET_LANDSCAPE, TABLET_PORTRAIT, centreOf, fingerOn, keySelector, pinch,
  tapKey, touchPage,
} from "./touch.mjs";

const MENU_FOOTER = " PRESS SPACE TO VIEW HIGH SCORES ";

// Everything a finger must hit, and the picture.
const TARGETS = "#bar > a, #bar > button, #bar > select, #pad button, #typing, #screen";

// The key events the page hands the programs from now on, as
// "down:key" and "up:key" (repeats of a held key left out).
async function recordKeys(page) {
  await page.evaluate(() => {
    window.keysSent = [];
    for (const type of ["keydown", "keyup"]) {
      window.addEventListener(type, (event) => {
        if (!event.isTrusted && !event.repeat) {
          window.keysSent.push(`${type.slice(3)}:${event.key}`);
        }
      }, {capture: true});
    }
  });
  return () => page.evaluate(() => window.keysSent.splice(0));
}

describe("the page under a player's fingers", {timeout: 300000}, () => {
  const used = useSiteAndBrowser();
  const open = (size, query = "") => touchPage(used.browser.browser, used.site.url + query, size);

  test("each press of an on-screen key is one key, with any number of fingers down at once", async () => {
    const page = await open(PHONE_PORTRAIT);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    const sent = await recordKeys(page);
    // One finger moves (two arrows held), another turns meanwhile.
    const left = await fingerOn(page, "Left");
    const down = await fingerOn(page, "Down");
    for (let i = 0; i < 2; ++i) {
      await tapKey(page, "Period");
    }
    const enter = await fingerOn(page, "Enter");
    await tapKey(page, "Comma");
    await enter.lift();
    await down.lift();
    await left.lift();
    assert.deepEqual(await sent(), [
      "down:ArrowLeft", "down:ArrowDown", "down:.", "up:.", "down:.", "up:.", "down:Enter", "down:,", "up:,",
      "up:Enter", "up:ArrowDown", "up:ArrowLeft",
    ]);
    // One finger, a mouse, and Enter on a key reached with Tab: one key each.
    await tapKey(page, "Y");
    await page.click(keySelector("N"));
    await page.focus(keySelector("P"));
    await page.keyboard.press("Enter");
    assert.deepEqual(await sent(), ["down:Y", "up:Y", "down:N", "up:N", "down:P", "up:P"]);
    await page.close();
  });

  test("fullscreen holds the picture and every on-screen key, which still type", async () => {
    const page = await open(PHONE_PORTRAIT);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    await page.touchscreen.tap(...await centreOf(page, "#fullscreen"));
    await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
    // Each is inside the fullscreen element, on screen, and uncovered.
    const hidden = await page.evaluate(() => [...document.querySelectorAll("#pad button, #typing, #screen")]
      .filter((e) => e.getClientRects().length > 0 || e.closest("#padMore") === null)
      .filter((e) => {
        const r = e.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return !document.fullscreenElement.contains(e) || r.width === 0 || !(hit === e || e.contains(hit));
      })
      .map((e) => e.dataset.key ?? e.id));
    assert.deepEqual(hidden, []);
    const sent = await recordKeys(page);
    await tapKey(page, "Period");
    assert.deepEqual(await sent(), ["down:.", "up:."]);
    await page.evaluate(() => document.exitFullscreen());
    await page.close();
  });

  test("a pinch on the picture or the keys zooms nothing", async () => {
    const page = await open(PHONE_PORTRAIT);
    await waitForText(page, 23, MENU_FOOTER, {column: 24});
    for (const where of ["#screen", keySelector("Space")]) {
      await pinch(page, await centreOf(page, where), 20, 300);
      await sleep(100);
      assert.equal(await page.evaluate(() => visualViewport.scale), 1, where);
    }
    await page.close();
  });

  // Within a thumb's reach: the centre of each arrow and turn key at most
  // this far from the screen's nearest bottom corner, held in two hands.
  const REACH = 200;
  const LAYOUTS = [
    {name: "phone, portrait, the game", size: PHONE_PORTRAIT},
    {name: "phone, landscape, the designer with its other keys", size: PHONE_LANDSCAPE, query: "?program=gzorbd"},
    {name: "tablet, portrait, the game", size: TABLET_PORTRAIT},
    {name: "tablet, landscape, the designer with its other keys", size: TABLET_LANDSCAPE, query: "?program=gzorbd"},
  ];
  for (const {name, size, query = ""} of LAYOUTS) {
    test(`${name}: everything on screen, finger-sized, the arrows and turns within a thumb's reach`, async () => {
      const page = await open(size, query);
      assert.equal(await page.$eval("#pad", (e) => e.hidden), false, "a touch screen shows the keys");
      if (query) {
        await page.evaluate(() => document.getElementById("padMoreToggle").click());
      }
      // A long status line wraps the toolbar rather than pushing it off.
      await page.evaluate(() => {
        document.getElementById("status").textContent = "Saving to the browser's storage failed: a long reason";
      });
      const boxes = await page.evaluate((selector) => [...document.querySelectorAll(selector)]
        .filter((e) => e.getClientRects().length > 0)
        .map((e) => {
          const r = e.getBoundingClientRect();
          return {name: e.dataset.key ?? (e.id || e.textContent), left: r.left, top: r.top, right: r.right, bottom: r.bottom};
        }), TARGETS);
      const [width, height] = [size.width, size.height];
      const where = (b) => `${b.name} ${Math.round(b.left)},${Math.round(b.top)} to ${Math.round(b.right)},${Math.round(b.bottom)}`;
      assert.deepEqual(boxes.filter((b) => b.left < 0 || b.top < 0 || b.right > width + 0.5 || b.bottom > height + 0.5)
        .map(where), [], "off screen");
      assert.deepEqual(boxes.filter((b) => b.name !== "screen" && (b.right - b.left < 44 || b.bottom - b.top < 44))
        .map(where), [], "smaller than 44 CSS pixels");
      const far = boxes.filter((b) => ["Left", "Up", "Down", "Right", "Comma", "Period"].includes(b.name)).filter((b) => {
        const [x, y] = [(b.left + b.right) / 2, (b.top + b.bottom) / 2];
        return Math.min(Math.hypot(x, height - y), Math.hypot(width - x, height - y)) > REACH;
      });
      assert.deepEqual(far.map(where), [], "out of a thumb's reach");
      // The picture is drawn at the canvas's size in device pixels.
      await page.waitForFunction(() => {
        const canvas = document.getElementById("screen");
        return Math.abs(canvas.width - canvas.clientWidth * devicePixelRatio) <= 1 &&
          Math.abs(canvas.height - canvas.clientHeight * devicePixelRatio) <= 1;
      }, {timeout: 5000});
      await page.close();
    });
  }

  test("the keys shown by themselves on a touch screen are not kept; the player's own choice is", async () => {
    const desktop = async () => {
      const page = await used.browser.newPage();
      await page.goto(used.site.url);
      await page.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
      return page;
    };
    const shown = (page) => page.$eval("#pad", (e) => !e.hidden);
    const phone = await open(PHONE_PORTRAIT);
    assert.equal(await shown(phone), true);
    await phone.close();
    const page = await desktop();
    try {
      assert.equal(await shown(page), false, "a screen without touch after a phone's visit");
      await page.click("#padToggle");
      assert.equal(await shown(page), true);
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
      assert.equal(await shown(page), true, "the player's choice");
    } finally {
      await page.evaluate(() => localStorage.removeItem("gzorb-pad"));
      await page.close();
    }
  });
});
