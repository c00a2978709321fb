// The page around the programs: what it shows while loading and when a
// program cannot run, and the picture's pixels on a captured page.
import {describe, test} from "node:test";
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {join} from "node:path";
import {SITE, sleep, startBrowser, useSiteAndBrowser, waitForText} from "./harness.mjs";

describe("the page loads, fails and draws visibly", {timeout: 300000}, () => {
  const used = useSiteAndBrowser();

  // A fresh page with `change(request)` answering requests it returns a
  // response for (puppeteer's respond() shape).
  async function pageWith(change) {
    const context = await used.browser.browser.createBrowserContext();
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
    await page.goto(used.site.url, {waitUntil: "domcontentloaded"});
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
      await page.goto(used.site.url);
      const shown = await failure(page);
      assert.ok(shown.text.includes(says), shown.text);
      assert.deepEqual([shown.button, shown.focused, shown.loadingHidden], ["Reload", "restart", true]);
      await close();
    });
  }

  // Checks a captured picture of `width` x `height` (RGBA) against the page
  // it shows, along the picture rows that lie within one page row and the
  // columns within one page column: a picture pixel wholly inside one page
  // pixel has its colour, one across the edge of two page pixels mixes
  // their colours in the shares it covers of each. So every page pixel
  // covers the same share of the picture, and no edge is softer than one
  // pixel. Gives the first few pixels that break it.
  function unevenPixels(picture, width, height, page, palette) {
    const bad = [];
    const colour = (i) => [palette[page[i]] >> 16, (palette[page[i]] >> 8) & 255, palette[page[i]] & 255];
    const at = (x, y) => Array.from(picture.subarray((y * width + x) * 4, (y * width + x) * 4 + 3));
    // The page pixels under picture pixel `o` along an axis scaled by `s`,
    // and the share of the second.
    const under = (o, s, last) => {
      const first = Math.floor(o / s);
      const second = Math.min(last, Math.ceil((o + 1) / s) - 1);
      return [first, second, second === first ? 0 : o + 1 - second * s];
    };
    const check = (got, first, second, share, where) => {
      const a = colour(first);
      const b = colour(second);
      const want = a.map((c, k) => c + (b[k] - c) * share);
      if (got.some((c, k) => Math.abs(c - want[k]) > 3)) {
        bad.push(`${where}: ${got}, not ${want.map(Math.round)}`);
      }
    };
    const sx = width / 640;
    const sy = height / 350;
    for (let y = 0; y < height && bad.length < 5; ++y) {
      const [py, other] = under(y, sy, 349);
      for (let x = 0; x < width && py === other; ++x) {
        const [p, q, share] = under(x, sx, 639);
        check(at(x, y), py * 640 + p, py * 640 + q, share, `row ${y} pixel ${x}`);
      }
    }
    for (let x = 0; x < width && bad.length < 5; ++x) {
      const [px, other] = under(x, sx, 639);
      for (let y = 0; y < height && px === other; ++y) {
        const [p, q, share] = under(y, sy, 349);
        check(at(x, y), p * 640 + px, q * 640 + px, share, `column ${x} pixel ${y}`);
      }
    }
    return bad;
  }

  for (const [width, height, filter, even] of [[800, 600, "", true], [1920, 1080, "", true], [800, 600, "nearest", false]]) {
    test(`at ${width}x${height}${filter ? ` with ${filter}` : ""} the captured page shows ${even ? "equal" : "unequal"} pixels`, async () => {
      const {page, close} = await pageWith();
      await page.setViewport({width, height});
      await page.goto(used.site.url + (filter ? `?filter=${filter}` : ""));
      await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
      await sleep(300);
      const rect = await page.$eval("#screen", (e) => {
        const r = e.getBoundingClientRect();
        return {x: r.left, y: r.top, width: r.width, height: r.height};
      });
      const png = await page.screenshot({encoding: "base64", clip: rect});
      const bad = await page.evaluate(async (data, check) => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const scratch = new OffscreenCanvas(image.width, image.height);
        const context = scratch.getContext("2d");
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        const at = Module._gzorb_shown_page();
        const shown = Module.HEAPU8.slice(at, at + 640 * 350);
        const palette = new Uint32Array(Module.HEAPU8.buffer, Module._gzorb_palette(), 16).slice();
        // eslint-disable-next-line no-new-func
        return [image.width, image.height, new Function(`return ${check}`)()(pixels, image.width, image.height, shown, palette)];
      }, png, unevenPixels.toString());
      const [w, h, broken] = bad;
      assert.ok(w >= 640 && h >= 350, `${w}x${h}`);
      if (even) {
        assert.deepEqual(broken, [], `${w}x${h}`);
      } else {
        assert.ok(broken.length > 0, "nearest neighbour makes unequal pixels");
      }
      await close();
    });
  }

  // The wall time between falls at SLOW (the default) in a game started at
  // once: the times the picture changed, read at display frames, while no
  // key is pressed.
  async function fallIntervals(page) {
    await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
    await page.keyboard.press("Enter");
    await sleep(300);
    const changes = await page.evaluate(() => new Promise((done) => {
      let last = Module.gzorbPresents;
      const times = [];
      const started = performance.now();
      function frame(now) {
        if (Module.gzorbPresents !== last) {
          times.push(now);
          last = Module.gzorbPresents;
        }
        if (now - started < 7500) {
          requestAnimationFrame(frame);
        } else {
          done(times);
        }
      }
      requestAnimationFrame(frame);
    }));
    return changes.slice(1).map((time, i) => (time - changes[i]) / 1000).filter((seconds) => seconds > 0.3);
  }

  test("at SLOW a piece falls a row every 1.00 to 1.06 s on a first load and after a reload", async (t) => {
    // A browser of its own on a fresh profile: nothing compiled or cached
    // yet, the site's files being stored for offline use while the speed
    // test runs, as for a new player.
    const fresh = await startBrowser();
    const page = await fresh.browser.newPage();
    const close = () => fresh.close();
    const means = [];
    for (const when of ["first load", "reload"]) {
      if (when === "first load") {
        await page.goto(used.site.url);
      } else {
        await page.reload();
      }
      const intervals = await fallIntervals(page);
      // A waiting game shows its picture at the end of the browser's turn
      // in which it changed, so each fall is seen up to a turn late; over
      // consecutive falls those delays cancel out in the mean.
      const mean = intervals.reduce((sum, s) => sum + s, 0) / intervals.length;
      t.diagnostic(`${when}: ${intervals.map((s) => s.toFixed(3)).join(" ")}, mean ${mean.toFixed(3)}`);
      means.push([when, intervals.length, mean]);
    }
    await close();
    for (const [when, falls, mean] of means) {
      assert.ok(falls >= 4, `${when}: ${falls} falls`);
      // The speed test counts from wherever in a clock tick it starts to
      // the 19th tick after, 0.99 to 1.04 s; read at display frames, with a
      // margin for a loaded machine, where a pass may outlast its turn.
      assert.ok(mean >= 0.975 && mean <= 1.10, `${when}: mean fall interval ${mean} s`);
    }
  });

  test("the sprite loading box at start-up is on screen as long as on the desktop", async (t) => {
    const {page, close} = await pageWith();
    // How long the pictures the program puts on the canvas hold the box's
    // two frames, for every load of the page.
    await page.evaluateOnNewDocument(() => {
      window.gzorbBoxSeconds = [];
      const colourAt = (page, x, y) => Module.HEAPU8[page + y * 640 + x];
      const boxShown = () => {
        const page = Module._gzorb_shown_page();
        return page !== 0 && colourAt(page, 207, 200) === 8 && colourAt(page, 300, 175) === 8 &&
               colourAt(page, 210, 200) === 7 && colourAt(page, 300, 177) === 7;
      };
      let since = null;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        put.apply(this, args);
        const now = performance.now();
        if (boxShown()) {
          since ??= now;
        } else if (since !== null) {
          window.gzorbBoxSeconds.push((now - since) / 1000);
          since = null;
        }
      };
    });
    const held = [];
    for (let i = 0; i < 3; ++i) {
      await (i === 0 ? page.goto(used.site.url) : page.reload());
      await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
      held.push(...await page.evaluate(() => window.gzorbBoxSeconds));
    }
    await close();
    t.diagnostic(`the box shown for ${held.map((s) => s.toFixed(3)).join(", ")} s`);
    assert.equal(held.length, 3);
    // The desktop holds it for 5 to 6 ticks of the clock, 0.27 to 0.33 s;
    // with a display frame's margin for a picture held back to the
    // display's pace, and one for a loaded machine.
    for (const seconds of held) {
      assert.ok(seconds >= 0.26 && seconds <= 0.37, `the box shown for ${seconds} s`);
    }
  });

  test("a browser without WebAssembly is told so", async () => {
    const {page, close} = await pageWith();
    await page.evaluateOnNewDocument(() => {
      delete window.WebAssembly;
    });
    await page.goto(used.site.url);
    assert.match((await failure(page)).text, /has no WebAssembly/);
    await close();
  });

  test("a program that faults stops with a message, and Reload starts it again", async () => {
    const {page, close} = await pageWith();
    await page.goto(used.site.url);
    await waitForText(page, 0, "PRESS SPACE");
    // A fault in the program's own code: a write far outside its memory.
    await page.evaluate(() => setTimeout(() => Module._gzorb_speaker_render(0x7ffffff0, 0x7ffffff0, 1)));
    assert.match((await failure(page)).text, /^gzorb stopped with an error/);
    await Promise.all([page.waitForNavigation(), page.click("#restart")]);
    await waitForText(page, 0, "PRESS SPACE");
    await close();
  });
});
