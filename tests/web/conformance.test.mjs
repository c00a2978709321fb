// The platform contract's checks (tests/conformance) held against the
// browser's host in Chromium: the same checks the desktop's backends pass,
// run by a program of their own that types with the browser's own key
// events and asks this test to hide its tab behind another.
import {test} from "node:test";
import assert from "node:assert/strict";
import {resolve} from "node:path";
import {serveSite, startBrowser} from "./harness.mjs";

const CONFORMANCE = resolve(process.env.GZORB_CONFORMANCE ??
                            new URL("../../build-web/conformance", import.meta.url).pathname);

test("the page's host keeps the platform contract", {timeout: 120000}, async () => {
  const site = await serveSite(CONFORMANCE);
  const chromium = await startBrowser();
  try {
    const page = await chromium.browser.newPage();
    let other = null;
    await page.exposeFunction("gzorbRigSetHidden", async (hidden) => {
      if (hidden) {
        other ??= await chromium.browser.newPage();
        await other.bringToFront();
      } else {
        await page.bringToFront();
      }
    });
    const lines = [];
    const done = new Promise((resolve, reject) => {
      page.on("console", (message) => {
        const text = message.text();
        if (text.startsWith("contract ")) {
          lines.push(text);
          if (text.startsWith("contract done ")) {
            resolve();
          }
        }
      });
      page.on("pageerror", (error) => reject(error));
    });
    await page.goto(site.url);
    await done;
    const failures = lines.filter((line) => line.startsWith("contract FAIL "));
    assert.deepEqual(failures, [], lines.join("\n"));
    assert.equal(lines.at(-1), "contract done 0");
    // Every check ran: none but the closed window's (a page has none) was
    // left out.
    assert.deepEqual(lines.filter((line) => line.startsWith("contract skipped ")).map((line) => line.split(":")[0]),
                     ["contract skipped AClosedWindowEndsTheProgramUnlessTakenOrDeferred"]);
    assert.ok(lines.filter((line) => line.startsWith("contract ok ")).length >= 10, lines.join("\n"));
  } finally {
    await chromium.close();
    await site.close();
  }
});
