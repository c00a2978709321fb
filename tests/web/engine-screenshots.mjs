// The pictures of the page in a game that docs/browser.md shows, in the
// engine GZORB_ENGINE names: docs/screenshots/web-<engine>.png. Not a test;
// run from tests/web with GZORB_ENGINE=firefox (or webkit) node
// engine-screenshots.mjs.
import {ENGINE, serveSite, sleep, startBrowser, waitForText} from "./harness.mjs";

const OUT = new URL(`../../docs/screenshots/web-${ENGINE}.png`, import.meta.url).pathname;
const site = await serveSite();
const browser = await startBrowser();
try {
  const page = await browser.newPage();
  await page.goto(site.url);
  await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
  await page.keyboard.press("Enter");
  await sleep(4000);
  await page.screenshot({path: OUT});
  console.log(OUT);
} finally {
  await browser.close();
  await site.close();
}
