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
import {SITE, serveSite, sleep, waitForMenuGone, waitForText} from "./harness.mjs";

const SECONDS = Number(process.env.GZORB_BENCH_SECONDS ?? 5);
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

async function measure(name, seconds = SECONDS) {
  await sleep(1500);
  const before = cpuSeconds();
  const started = Date.now();
  await sleep(seconds * 1000);
  const after = cpuSeconds();
  const wall = (Date.now() - started) / 1000;
  const renderer = (after.renderer - before.renderer) / wall;
  const gpu = (after.gpu - before.gpu) / wall;
  console.log(`| ${name} | ${renderer.toFixed(3)} | ${gpu.toFixed(3)} | ${(renderer + gpu).toFixed(3)} |`);
}

const page = await browser.newPage();
const key = (k) => page.keyboard.press(k);
console.log(`${SITE}, ${SECONDS} s a screen, a 1280x1000 page`);
console.log("| screen | renderer | GPU process | both |");
console.log("|---|---|---|---|");
// What the browser spends on a page that does nothing: the floor under
// every figure below.
await page.goto("about:blank");
await measure("a blank page");
await page.goto(site.url);
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
// The menu left alone starts the credits after ten seconds.
await measure("main menu", Math.min(SECONDS, 7));
await waitForText(page, 23, "PRESS ANY KEY TO EXIT CREDITS", {timeout: 15000});
await measure("credits roll");
await key("x");
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await key(" ");
await waitForText(page, 23, "PRESS ANY KEY TO EXIT HIGH SCORES");
await measure("high scores");
await key("x");
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await key("ArrowDown");
await key("Enter");
await waitForText(page, 0, "MOVE BLOCK LEFT");
await measure("how to play");
await page.goto(site.url);
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES");
await sleep(300);
await key("Enter");
await waitForMenuGone(page);
await measure("a game");
await key("p");
await measure("a paused game");
await key("p");
await sleep(300);
await key("Escape");
await waitForText(page, 0, "EXIT GAME");
await measure("the game's question");
await key("y");
await waitForText(page, 23, "PRESS SPACE TO VIEW HIGH SCORES", {timeout: 30000}).catch(() => {});
// Out of sight: another tab in front.
const other = await browser.newPage();
await other.goto("about:blank");
await other.bringToFront();
const hidden = await page.evaluate(() => document.visibilityState);
await measure(`main menu, tab in the background (${hidden})`);
await other.close();
await page.bringToFront();
await page.goto(`${site.url}?program=gzorbd`);
await waitForText(page, 0, "Load / make file");
await measure("designer files prompt");
await page.keyboard.type("bench");
await key("Enter");
await waitForText(page, 0, "Create it?[Y/N]");
await measure("designer's new-file question");
await key("y");
await waitForText(page, 18, "Mode: normal");
await measure("designer editor");

await browser.close();
await site.close();
rmSync(profile, {recursive: true, force: true});
