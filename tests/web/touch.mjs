// A phone or a tablet as the browser tests play it: a touch screen of a
// size, fingers on the page's keys, and a device keyboard that composes.
// Fingers go through puppeteer's touchscreen, one touch point each (DevTools'
// Input.dispatchTouchEvent in Chromium, WebDriver BiDi's touch pointers in
// Firefox); composing needs the DevTools protocol.

export const PHONE_PORTRAIT = {width: 390, height: 844};
export const PHONE_LANDSCAPE = {width: 844, height: 390};
export const TABLET_PORTRAIT = {width: 820, height: 1180};
export const TABLET_LANDSCAPE = {width: 1180, height: 820};

// A new page of `browser` on a touch screen of that size, at a device
// pixel ratio of 3 (2 for a tablet), with the program running.
export async function touchPage(browser, url, {width, height}) {
  const page = await browser.newPage();
  const tablet = Math.min(width, height) >= 600;
  await page.setViewport({width, height, deviceScaleFactor: tablet ? 2 : 3, isMobile: true, hasTouch: true});
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.program === "running", {timeout: 30000});
  return page;
}

export async function centreOf(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

export const keySelector = (key) => `#pad button[data-key="${key}"]`;

// A finger put down on the on-screen key `key`: lift() takes it away.
export async function fingerOn(page, key) {
  const handle = await page.touchscreen.touchStart(...await centreOf(page, keySelector(key)));
  return {lift: () => handle.end()};
}

export async function tapKey(page, key) {
  await (await fingerOn(page, key)).lift();
}

// Two fingers on the point (x, y), `from` pixels apart, spread to `to`
// pixels apart in ten steps, then lifted.
export async function pinch(page, [x, y], from, to) {
  const left = await page.touchscreen.touchStart(x - from / 2, y);
  const right = await page.touchscreen.touchStart(x + from / 2, y);
  for (let step = 1; step <= 10; ++step) {
    const apart = from + ((to - from) * step) / 10;
    await left.move(x - apart / 2, y);
    await right.move(x + apart / 2, y);
  }
  await right.end();
  await left.end();
}

// Types into the focused text box as a phone's keyboard does while it
// predicts words: the word so far is shown as each of `updates` in turn
// (a composition), then `commit` replaces it for good.
export async function compose(page, updates, commit) {
  if (page.browser().protocol !== "cdp") {
    throw new Error("composing text needs the DevTools protocol");
  }
  const session = await page.createCDPSession();
  try {
    for (const text of updates) {
      await session.send("Input.imeSetComposition", {text, selectionStart: text.length, selectionEnd: text.length});
    }
    await session.send("Input.insertText", {text: commit});
  } finally {
    await session.detach();
  }
}
