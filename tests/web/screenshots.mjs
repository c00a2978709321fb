// Writes the screenshots of the page in docs/screenshots/: the game and
// the designer on a desktop, a phone in portrait, on its side and in
// fullscreen, and a tablet both ways, with touch where there is; and the
// Key map dialog, in docs/screenshots/keys/. Run by hand after `make web`:
//   cd tests/web && node screenshots.mjs
import {serveSite, sleep, startBrowser, waitForText} from "./harness.mjs";
import {PHONE_LANDSCAPE, PHONE_PORTRAIT, TABLET_LANDSCAPE, TABLET_PORTRAIT, centreOf} from "./touch.mjs";

const OUT = new URL("../../docs/screenshots/", import.meta.url).pathname;
const site = await serveSite();
const chromium = await startBrowser();
const page = await chromium.browser.newPage();

async function open(query, {width, height}, touch) {
  const tablet = Math.min(width, height) >= 600;
  await page.setViewport({width, height, deviceScaleFactor: touch && !tablet ? 3 : 1, isMobile: touch, hasTouch: touch});
  await page.goto(site.url + query);
  await page.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
}

// A game a few seconds in.
async function game(size, touch) {
  await open("", size, touch);
  await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
  await page.keyboard.press("Enter");
  await sleep(4000);
}

// The designer's editor on a new set, a box drawn and the other keys shown.
async function designer(size, touch, name) {
  await open("?program=gzorbd", size, touch);
  await waitForText(page, 0, "Load / make file");
  await page.keyboard.type(name);
  await page.keyboard.press("Enter");
  await waitForText(page, 0, "Create it?[Y/N]");
  await page.keyboard.press("y");
  await waitForText(page, 18, "Mode: normal");
  for (const key of ["a", "a", "a", "a", "f", "ArrowRight", "ArrowRight", "ArrowRight", "ArrowDown", "ArrowDown", "Space"]) {
    await page.keyboard.press(key);
    await sleep(50);
  }
  if (touch) {
    await page.evaluate(() => document.getElementById("padMoreToggle").click());
  }
  await sleep(500);
}

const shot = (name) => page.screenshot({path: `${OUT}${name}.png`});
const DESKTOP = {width: 960, height: 760};

await game(DESKTOP, false);
await shot("web-game");
await designer(DESKTOP, false, "smile");
await shot("web-designer");

await game(PHONE_PORTRAIT, true);
await shot("web-phone-portrait");
await designer(PHONE_LANDSCAPE, true, "phone");
await shot("web-phone-landscape");
await game(PHONE_LANDSCAPE, true);
await page.touchscreen.tap(...await centreOf(page, "#fullscreen"));
await page.waitForFunction(() => document.fullscreenElement !== null);
await sleep(1000);
await shot("web-phone-fullscreen");
await page.evaluate(() => document.exitFullscreen());

// The Key map dialog: A chosen for Left, the key for Right being learnt.
await open("", DESKTOP, false);
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await page.click("#keyMap");
await page.click('#keyMapRows tr[data-key="Left"] .change');
await page.keyboard.press("a");
await page.click('#keyMapRows tr[data-key="Right"] .change');
await sleep(300);
await shot("keys/web-key-map");
await page.keyboard.press("d");
await page.click("#keyMapCancel");

await game(TABLET_PORTRAIT, true);
await shot("web-tablet-portrait");
await designer(TABLET_LANDSCAPE, true, "tablet");
await shot("web-tablet-landscape");

await chromium.close();
await site.close();
