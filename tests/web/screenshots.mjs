// Writes the screenshots of the phone layout in docs/screenshots/: the game
// in portrait, the designer's editor in landscape, at a device pixel ratio
// of 3 with touch. Run by hand after `make web`:
//   cd tests/web && node phone-screenshots.mjs
import {serveSite, sleep, startBrowser, waitForText} from "./harness.mjs";

const OUT = new URL("../../docs/screenshots/", import.meta.url).pathname;
const site = await serveSite();
const chromium = await startBrowser();
const page = await chromium.browser.newPage();

await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
await page.goto(site.url);
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await page.keyboard.press("Enter");
await sleep(4000);
await page.screenshot({path: `${OUT}web-phone-portrait.png`});

await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
await page.goto(`${site.url}?program=gzorbd`);
await waitForText(page, 0, "Load / make file");
await page.keyboard.type("phone");
await page.keyboard.press("Enter");
await waitForText(page, 0, "Create it?[Y/N]");
await page.keyboard.press("y");
await waitForText(page, 18, "Mode: normal");
await page.evaluate(() => document.getElementById("padMoreToggle").click());
await sleep(300);
await page.screenshot({path: `${OUT}web-phone-landscape.png`});

await chromium.close();
await site.close();
