// How much processor each waiting screen costs in the browser: the
// renderer's and the GPU process's processor time over wall time (1.0 is
// one core), per screen, read from the browser's own process list. Not a
// test: a measurement, run with `make web-bench` (GZORB_SITE picks the
// site, so an older build can be measured the same way).
//
// Chromium runs as a player's would, with its background timer throttling
// on, so a tab in the background costs what it would.
import {mkdtempSync, readFileSync, readdirSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import puppeteer from "puppeteer-core";
import {SITE, readScreen, serveSite, sleep, waitForMenuGone, waitForText} from "./harness.mjs";

const SECONDS = Number(process.env.GZORB_BENCH_SECONDS ?? 5);
const SETTLED = Number(process.env.GZORB_BENCH_SETTLED ?? 15);
const profile = mkdtempSync(join(tmpdir(), "gzorb-bench-"));
const args = ["--headless", "--no-first-run", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", `--user-data-dir=${profile}`, "--disable-dev-shm-usage"];
if (process.getuid?.() === 0) {
  args.push("--no-sandbox");
}
const site = await serveSite();
const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium", headless: true,
                                        args, defaultViewport: {width: 1280, height: 1000}});

// Processor seconds of the browser's renderers and its GPU process so far,
// from /proc (the browser's own process list leaves the GPU process out
// when it runs headless).
const TICKS = 100;
function cpuSeconds() {
  const root = browser.process().pid;
  const parent = new Map();
  const kind = new Map();
  const used = new Map();
  for (const name of readdirSync("/proc").filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      used.set(Number(name), (Number(fields[11]) + Number(fields[12])) / TICKS);
      const type = /--type=([a-z-]+)/.exec(readFileSync(`/proc/${name}/cmdline`, "utf8").replace(/\0/g, " "));
      kind.set(Number(name), type ? type[1] : "");
    } catch {
      // The process ended meanwhile.
    }
  }
  const descends = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        return true;
      }
    }
    return false;
  };
  let renderer = 0;
  let gpu = 0;
  for (const [pid, type] of kind) {
    if (!descends(pid)) {
      continue;
    }
    if (type === "renderer") {
      renderer += used.get(pid);
    } else if (type === "gpu-process") {
      gpu += used.get(pid);
    }
  }
  return {renderer, gpu};
}

// Processor use over `seconds` from now, renderer and GPU process.
async function share(seconds) {
  const before = cpuSeconds();
  const started = Date.now();
  await sleep(seconds * 1000);
  const after = cpuSeconds();
  const wall = (Date.now() - started) / 1000;
  return {renderer: (after.renderer - before.renderer) / wall, gpu: (after.gpu - before.gpu) / wall};
}

const shown = ({renderer, gpu}) => `${renderer.toFixed(3)} + ${gpu.toFixed(3)} = ${(renderer + gpu).toFixed(3)}`;

// Each screen twice: on entering it, and settled from SETTLED seconds on.
// The first seconds on a screen carry costs that end by themselves: the
// browser compiles the code the screen runs again into faster code in the
// background, and keeps the audio device two seconds after a tone.
// `still` checks that the screen is still showing when a window ends.
async function measure(name, {seconds = SECONDS, settle = true, still = async () => {}} = {}) {
  await sleep(1500);
  const entering = await share(seconds);
  await still();
  let settled = "";
  if (settle) {
    await sleep(Math.max(0, SETTLED - 1.5 - seconds) * 1000);
    settled = shown(await share(seconds));
    await still();
  }
  console.log(`| ${name} | ${shown(entering)} | ${settled} |`);
}

// Chromium's own price for a changed picture, apart from any program: a
// canvas of the program's size, desynchronized as the page's is, whose
// `width`x`height` corner changes `perSecond` times a second.
async function measureBareCanvas(name, width, height, perSecond) {
  await page.goto("about:blank");
  await page.evaluate((width, height, perSecond) => {
    const canvas = document.createElement("canvas");
    canvas.width = 1280;
    canvas.height = 960;
    document.body.style.margin = "0";
    document.body.appendChild(canvas);
    const context = canvas.getContext("2d", {alpha: false, desynchronized: true});
    const image = new ImageData(width, height);
    let shade = 0;
    setInterval(() => {
      shade ^= 255;
      for (let i = 0; i < image.data.length; i += 4) {
        image.data[i] = shade;
        image.data[i + 3] = 255;
      }
      context.putImageData(image, 0, 0);
    }, 1000 / perSecond);
  }, width, height, perSecond);
  await measure(name);
}

const page = await browser.newPage();
const key = (k) => page.keyboard.press(k);
// A check that row `row` still shows `text` (0: any row).
const showing = (row, text) => () => waitForText(page, row, text, {timeout: 500});
const notShowing = (text) => async () => {
  if ((await readScreen(page)).rows.some((line) => line.includes(text))) {
    throw new Error(`the screen left for one showing ${JSON.stringify(text)}`);
  }
};
console.log(`${SITE}, ${SECONDS} s a window, settled from ${SETTLED} s on, a 1280x1000 page`);
console.log("| screen | on entering: renderer + GPU process = both | settled |");
console.log("|---|---|---|");
// What the browser spends on a page that does nothing: the floor under
// every figure below.
await page.goto("about:blank");
await measure("a blank page");
await measureBareCanvas("a bare canvas, a character cell changed 5 times a second", 16, 28, 5);
await measureBareCanvas("a bare canvas, a 1200x600 block changed 18.2 times a second", 1200, 600, 18.2);
await page.goto(site.url);
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
// The menu left alone starts the credits after ten seconds, so it settles
// only when the player comes back to it.
const menuSeconds = Math.min(SECONDS, 6);
const menuShowing = showing(23, "PRESS SPACE TO VIEW HIGH SCORES");
await measure("main menu", {seconds: menuSeconds, settle: false, still: menuShowing});
await waitForText(page, 23, "PRESS ANY KEY TO EXIT CREDITS", {timeout: 15000});
await measure("credits roll", {still: showing(23, "PRESS ANY KEY TO EXIT CREDITS")});
await key("x");
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await key(" ");
await waitForText(page, 23, "PRESS ANY KEY TO EXIT HIGH SCORES");
await measure("high scores", {still: showing(23, "PRESS ANY KEY TO EXIT HIGH SCORES")});
await key("x");
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await measure("main menu, come back to", {seconds: menuSeconds, settle: false, still: menuShowing});
await key("ArrowDown");
await key("Enter");
await waitForText(page, 0, "MOVE BLOCK LEFT");
await measure("how to play", {still: showing(0, "MOVE BLOCK LEFT")});
await page.goto(site.url);
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await sleep(300);
await key("Enter");
await waitForMenuGone(page);
await measure("a game", {still: notShowing("PRESS SPACE TO VIEW HIGH SCORES")});
await key("p");
await measure("a paused game", {still: notShowing("PRESS SPACE TO VIEW HIGH SCORES")});
await key("p");
await sleep(300);
await key("Escape");
await waitForText(page, 0, "EXIT GAME");
await measure("the game's question", {still: showing(0, "EXIT GAME")});
await key("y");
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES", {timeout: 30000}).catch(() => {});
// Out of sight: another tab in front. The menu starts its credits meanwhile,
// unseen.
const other = await browser.newPage();
await other.goto("about:blank");
await other.bringToFront();
const hidden = await page.evaluate(() => document.visibilityState);
await measure(`main menu, tab in the background (${hidden})`, {settle: false});
await other.close();
await page.bringToFront();
await page.goto(`${site.url}?program=gzorbd`);
await waitForText(page, 0, "Load / make file");
await measure("designer files prompt", {still: showing(0, "Load / make file")});
await page.keyboard.type("bench");
await key("Enter");
await waitForText(page, 0, "Create it?[Y/N]");
await measure("designer's new-file question", {still: showing(0, "Create it?[Y/N]")});
await key("y");
await waitForText(page, 18, "Mode: normal");
await measure("designer editor", {still: showing(18, "Mode: normal")});

await browser.close();
await site.close();
rmSync(profile, {recursive: true, force: true});
