import {serveSite, startBrowser, waitForText, sleep} from "./harness.mjs";
const site = await serveSite();
const chromium = await startBrowser();
const page = await chromium.browser.newPage();
for (const [w, h, q] of [[390, 844, ""], [844, 390, ""], [390, 844, "?program=gzorbd"], [844, 390, "?program=gzorbd"]]) {
  await page.setViewport({width: w, height: h, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  await page.goto(site.url + q);
  await waitForText(page, 0, q ? "Sprite" : "PRESS SPACE", {timeout: 20000}).catch((e) => console.log(e.message.slice(0, 200)));
  await sleep(500);
  const info = await page.evaluate(() => [...document.querySelectorAll("#bar > *, #pad button, #typing, #screen")].filter((e) => !e.hidden && e.offsetParent !== null).map((e) => { const r = e.getBoundingClientRect(); return [e.id || e.textContent, Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)]; }).filter(([, l, t, r, b]) => l < 0 || t < 0 || r > innerWidth || b > innerHeight));
  console.log(w, h, q, "out of view:", JSON.stringify(info), await page.evaluate(() => [document.getElementById("screen").width, document.getElementById("screen").height]));
  await page.screenshot({path: `/tmp/wp/shot-${w}x${h}${q ? "-d" : ""}.png`});
}
await chromium.close();
await site.close();
