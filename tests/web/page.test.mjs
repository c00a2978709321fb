// The page around the programs: what it shows while loading and when a
// program cannot run, and the picture's pixels on a captured page.
import {after, before, describe, test} from "node:test";
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {join} from "node:path";
import {SITE, serveSite, sleep, startBrowser, waitForText} from "./harness.mjs";

describe("the page loads, fails and draws visibly", {timeout: 300000}, () => {
  let site;
  let chromium;

  before(async () => {
    site = await serveSite();
    chromium = await startBrowser();
  });

  after(async () => {
    await chromium?.close();
    await site?.close();
  });

  // A fresh page with `change(request)` answering requests it returns a
  // response for (puppeteer's respond() shape).
  async function pageWith(change) {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    if (change) {
      await page.setRequestInterception(true);
      page.on("request", (request) => {
        const answer = change(request);
        if (answer) {
          request.respond(answer);
        } else {
          request.continue();
        }
      });
    }
    return {page, close: () => context.close()};
  }

  async function failure(page) {
    await page.waitForFunction(() => document.body.dataset.program === "failed", {timeout: 20000});
    return page.evaluate(() => ({
      text: document.getElementById("overlayText").textContent,
      button: document.getElementById("restart").textContent,
      focused: document.activeElement.id,
      loadingHidden: document.getElementById("loading").hidden,
    }));
  }

  test("while the program downloads the page shows how much has come", async () => {
    const {page, close} = await pageWith();
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions",
                   {offline: false, latency: 50, downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8});
    await page.goto(site.url, {waitUntil: "domcontentloaded"});
    const seen = new Set();
    const values = [];
    while (await page.evaluate(() => document.body.dataset.program !== "running")) {
      const [text, value] = await page.evaluate(() => [document.getElementById("loadingText").textContent,
                                                     document.getElementById("loadingBar").value]);
      seen.add(text.replace(/[0-9]+ of/, "N of"));
      if (text.startsWith("Downloading gzorb.wasm")) {
        values.push(value);
      }
      await sleep(100);
    }
    for (const name of ["gzorb.js", "gzorb.wasm"]) {
      const size = Math.round(readFileSync(join(SITE, name)).length / 1024);
      assert.ok(seen.has(`Downloading ${name}: N of ${size} KB`), [...seen].join(" | "));
    }
    // The bar fills as the program comes.
    assert.ok(values.length >= 3 && values.every((v, i) => v > 0 && v <= 1 && (i === 0 || v >= values[i - 1])),
              values.join(" "));
    assert.equal(await page.$eval("#loading", (e) => e.hidden), true, "gone once the program runs");
    await close();
  });

  const wasm = (request) => request.url().endsWith("/gzorb.wasm");
  for (const [what, change, says] of [
    ["a missing program", (r) => wasm(r) && {status: 404, body: "not here"}, "could not be downloaded (gzorb.wasm: the server answered 404"],
    ["a damaged program", (r) => wasm(r) && {status: 200, contentType: "application/wasm", body: Buffer.from("\0asm\x01\0\0\0garbage")},
     "is damaged and cannot start"],
    ["a missing script", (r) => r.url().endsWith("/gzorb.js") && {status: 404, body: ""}, "(gzorb.js: the server answered 404"],
  ]) {
    test(`${what} is a message with a reload button`, async () => {
      const {page, close} = await pageWith(change);
      await page.goto(site.url);
      const shown = await failure(page);
      assert.ok(shown.text.includes(says), shown.text);
      assert.deepEqual([shown.button, shown.focused, shown.loadingHidden], ["Reload", "restart", true]);
      await close();
    });
  }

  test("a browser without WebAssembly is told so", async () => {
    const {page, close} = await pageWith();
    await page.evaluateOnNewDocument(() => {
      delete window.WebAssembly;
    });
    await page.goto(site.url);
    assert.match((await failure(page)).text, /has no WebAssembly/);
    await close();
  });

  test("a program that faults stops with a message, and Reload starts it again", async () => {
    const {page, close} = await pageWith();
    await page.goto(site.url);
    await waitForText(page, 0, "PRESS SPACE");
    // A fault in the program's own code: a write far outside its memory.
    await page.evaluate(() => setTimeout(() => Module._gzorb_speaker_render(0x7ffffff0, 0x7ffffff0, 1)));
    assert.match((await failure(page)).text, /^gzorb stopped with an error/);
    await Promise.all([page.waitForNavigation(), page.click("#restart")]);
    await waitForText(page, 0, "PRESS SPACE");
    await close();
  });
});
