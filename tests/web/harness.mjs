// What the browser tests share: the built site served on a free local port,
// a browser of the engine GZORB_ENGINE names (chromium, the default;
// firefox; webkit), started from the installed packages (nothing downloads
// a browser), and reading the programs' text back from the canvas with
// their own font.
import {after, before} from "node:test";
import {createServer} from "node:http";
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync} from "node:fs";
import {tmpdir} from "node:os";
import {extname, join, normalize, resolve} from "node:path";
import {ENGINES, startEngine} from "./engines.mjs";

export const SITE = resolve(process.env.GZORB_SITE ?? new URL("../../build-web/site", import.meta.url).pathname);
export const HEADLESS_GZORB = process.env.GZORB_HEADLESS ?? new URL("../../build/gzorb", import.meta.url).pathname;
export const ENGINE = process.env.GZORB_ENGINE ?? "chromium";
if (!ENGINES.includes(ENGINE)) {
  throw new Error(`GZORB_ENGINE=${ENGINE}: one of ${ENGINES.join(", ")}`);
}

// Options for a test or suite that runs only in `engines`, saying why:
// test(name, only(["chromium"], "the DevTools protocol cuts the quota"), ...).
export function only(engines, why) {
  return engines.includes(ENGINE) ? {} : {skip: `${why}: not in ${ENGINE}`};
}

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves SITE (or another folder, `root`) on 127.0.0.1; resolves to
// {url, close}.
export function serveSite(root = SITE) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let file = normalize(join(root, path));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (statSync(file).isDirectory()) {
        file = join(file, "index.html");
      }
      const body = readFileSync(file);
      // A sandboxed frame's page has no origin of its own and fetches the
      // programs across origins.
      response.writeHead(200, {"Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
                               "Content-Length": body.length, "Access-Control-Allow-Origin": "*"});
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((closed) => server.close(closed)),
  })));
}

// The site served and a browser started before the tests of the suite (or
// file) it is called in, both closed after them: `used.site` and
// `used.browser` while the tests run.
export function useSiteAndBrowser() {
  const used = {site: null, browser: null};
  before(async () => {
    used.site = await serveSite();
    used.browser = await startBrowser();
  });
  after(async () => {
    await used.browser?.close();
    await used.site?.close();
  });
  return used;
}

// Starts the engine's browser on a fresh profile; close() removes it. Given
// a `profile` folder (Chromium and Firefox), starts on it and leaves it, so
// a later browser finds what this one stored. `prefs` are Firefox's
// preferences for the profile. Resolves to {browser, downloads, newPage(),
// close()}: `browser` is puppeteer's Browser, or for WebKit one with the
// part of it webdriver.mjs gives; files the page downloads land in
// `downloads`.
export async function startBrowser({profile: kept, prefs = {}} = {}) {
  const profile = kept ?? mkdtempSync(join(tmpdir(), `gzorb-${ENGINE}-`));
  const downloads = join(profile, "downloads");
  mkdirSync(downloads, {recursive: true});
  const started = await startEngine(ENGINE, {profile, downloads, prefs});
  return {
    browser: started.browser,
    downloads,
    newPage: () => started.browser.newPage(),
    async close() {
      await started.close();
      if (!kept) {
        rmSync(profile, {recursive: true, force: true});
      }
    },
  };
}

// The file `name` the page downloaded, once it is whole: there, and its
// size unchanged for a moment (WebKit writes it in place as it comes).
export async function downloaded(browser, name, timeout = 10000) {
  const path = join(browser.downloads, name);
  let size = -1;
  for (const deadline = Date.now() + timeout; Date.now() < deadline;) {
    const now = existsSync(path) ? statSync(path).size : -1;
    if (now > 0 && now === size) {
      return readFileSync(path);
    }
    size = now;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`${name} was not downloaded whole within ${timeout} ms`);
}

// Chooses `paths` in the page's Import dialog, as the player would.
export async function chooseImports(page, paths) {
  if (ENGINE === "chromium") {
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#import")]);
    await chooser.accept(paths);
  } else if (ENGINE === "firefox") {
    // No file dialog through WebDriver BiDi: the files are set on the
    // dialog's input, as choosing them there does.
    await (await page.$("#importFile")).uploadFile(...paths);
  } else {
    await page.uploadFile("#importFile", paths);
  }
}

// Defines gzorbShownPixels() in the page: the page the program last put on
// the canvas, 640x350 RGBA, whatever size the canvas's picture has (the
// picture itself is checked against it by the pixel test).
function definePageReader(page) {
  return page.evaluate(() => {
    window.gzorbShownPixels ??= () => {
      if (!Module._gzorb_shown_page) {
        // A build from before the picture was scaled: the canvas is the page.
        return document.getElementById("screen").getContext("2d").getImageData(0, 0, 640, 350).data;
      }
      const at = Module._gzorb_shown_page();
      if (!at) {
        throw new Error("nothing drawn yet");
      }
      // Kept quick: the program waits while the page's script runs.
      const rgba = Array.from(new Uint32Array(Module.HEAPU8.buffer, Module._gzorb_palette(), 16),
                              (rgb) => (0xff000000 | ((rgb & 255) << 16) | (rgb & 0xff00) | (rgb >> 16)) >>> 0);
      const page = Module.HEAPU8.subarray(at, at + 640 * 350);
      const words = new Uint32Array(640 * 350);
      for (let i = 0; i < page.length; ++i) {
        words[i] = rgba[page[i] & 15];
      }
      return new Uint8ClampedArray(words.buffer);
    };
  });
}

// The 25 text rows of the canvas, read as the headless tests read a page:
// a cell whose lit pixels are one colour and form a glyph exactly reads as
// that character (code page 437 code as a char code), a blank cell as " ",
// anything else as "\0". `colours` gives each cell's lit colour as
// "#rrggbb" ("" for blank or mixed).
export async function readScreen(page) {
  await definePageReader(page);
  return page.evaluate(() => {
    if (!window.gzorbGlyphs) {
      const font = Module.HEAPU8.slice(Module._gzorb_font(), Module._gzorb_font() + 256 * 14);
      window.gzorbGlyphs = new Map();
      for (let c = 255; c >= 0; --c) {
        window.gzorbGlyphs.set(Array.from(font.subarray(c * 14, c * 14 + 14)).join(","), c);
      }
    }
    const glyphs = window.gzorbGlyphs;
    const pixels = window.gzorbShownPixels();
    const rows = [];
    const colours = [];
    for (let row = 0; row < 25; ++row) {
      let text = "";
      const rowColours = [];
      for (let col = 0; col < 80; ++col) {
        let lit = null;
        let mixed = false;
        const bits = [];
        for (let y = 0; y < 14; ++y) {
          let byte = 0;
          for (let x = 0; x < 8; ++x) {
            const i = ((row * 14 + y) * 640 + col * 8 + x) * 4;
            const rgb = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
            if (rgb !== 0) {
              byte |= 0x80 >> x;
              if (lit === null) {
                lit = rgb;
              } else if (lit !== rgb) {
                mixed = true;
              }
            }
          }
          bits.push(byte);
        }
        const code = lit === null ? 32 : mixed ? undefined : glyphs.get(bits.join(","));
        text += code === undefined ? "\0" : code === 0 || code === 255 ? " " : String.fromCharCode(code);
        rowColours.push(lit === null || mixed ? "" : "#" + lit.toString(16).padStart(6, "0"));
      }
      rows.push(text);
      colours.push(rowColours);
    }
    return {rows, colours};
  });
}

// Waits until row `row` (from 1) holds `text` at column `column` (from 1),
// or, without a column, anywhere in the row (in any row when `row` is 0);
// returns the screen then.
export async function waitForText(page, row, text, {column, timeout = 20000} = {}) {
  const deadline = Date.now() + timeout;
  let last = null;
  while (Date.now() < deadline) {
    try {
      last = await readScreen(page);
      const lines = row === 0 ? last.rows : [last.rows[row - 1]];
      if (lines.some((line) => column === undefined ? line.includes(text) : line.substr(column - 1, text.length) === text)) {
        return last;
      }
    } catch {
      // The program is still loading: no font or canvas yet.
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  const shown = last ? last.rows.map((r, i) => `${String(i + 1).padStart(2)}|${r.replace(/\0/g, "?")}|`).join("\n") : "(nothing)";
  throw new Error(`${row === 0 ? "no row" : `row ${row}`} never showed ${JSON.stringify(text)}; the screen:\n${shown}`);
}

// The colour of the first character of `text` in row `row` (from 1); ""
// when the row does not hold it.
export function textColour(screen, row, text) {
  const column = screen.rows[row - 1].indexOf(text);
  return column < 0 ? "" : screen.colours[row - 1][column];
}

// Compares the canvas pixel for pixel with a 640x350 PNG (base64); gives
// the number of differing pixels, the first one's position, and the canvas
// as a PNG data address for a record of a mismatch.
export async function compareCanvasWith(page, pngBase64) {
  await definePageReader(page);
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const scratch = document.createElement("canvas");
    scratch.width = 640;
    scratch.height = 350;
    const context = scratch.getContext("2d");
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, 640, 350).data;
    const have = window.gzorbShownPixels();
    let differing = 0;
    let first = -1;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) {
        ++differing;
        first = first < 0 ? i / 4 : first;
      }
    }
    return {
      width: image.width, height: image.height, differing,
      firstAt: first < 0 ? null : [first % 640, Math.floor(first / 640)],
      actual: (() => {
        context.putImageData(new ImageData(have, 640, 350), 0, 0);
        return scratch.toDataURL("image/png");
      })(),
    };
  }, pngBase64);
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Brings `tab` to the front and waits until its picture is the program's
// own again: a tab in the background draws nothing and shows what it drew
// before, until the program draws it afresh (at its first turn after the
// tab shows).
export async function bringBack(tab) {
  const drawn = await tab.evaluate(() => document.visibilityState === "hidden" && (Module.gzorbPresents ?? 0));
  await tab.bringToFront();
  if (drawn !== false) {
    await tab.waitForFunction((before) => Module.gzorbPresents > before, {}, drawn);
  }
}

// Waits until the main menu has left the screen (a game has started).
export async function waitForMenuGone(page, timeout = 20000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const screen = await readScreen(page).catch(() => null);
    if (screen && !screen.rows.some((row) => row.includes("PRESS SPACE TO VIEW HIGH SCORES"))) {
      return;
    }
    await sleep(50);
  }
  throw new Error("the menu never left the screen");
}
