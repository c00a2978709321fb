// What the browser costs a machine while the programs wait, and how soon a
// key is heard, in each engine as a player's desktop runs it: a real
// window on a private X server under a window manager, sound on through a
// private PulseAudio, keys sent as the X server's own events
// (scripts/browser-desk). Not a test: a measurement, run with
// `make web-bench` (GZORB_SITE picks the site, so an older build can be
// measured the same way; GZORB_BENCH_ENGINES=chromium,webkit picks engines,
// GZORB_BENCH_CORES=9-11 the cores everything measured runs on,
// GZORB_BENCH_DISPLAY=:37 the X server's display).
//
// Processor use is the engine's whole process tree's utime + stime from
// /proc over wall time (1.0 is one core), beside the sound server's and the
// X server's. Key to sound is the time from an XTest key to the first
// sample of its click in the sound server's null sink, on the options
// screen (SPEED switched, a 300 Hz click), beside a bare page in the same
// engine that starts an oscillator on each keydown in a context it keeps
// running.
import {spawn} from "node:child_process";
import {createServer} from "node:http";
import {readFileSync, readdirSync} from "node:fs";
import {cpus} from "node:os";
import {createInterface} from "node:readline";
import {ENGINES, startEngine} from "./engines.mjs";
import {SITE, readScreen, serveSite, sleep, textColour, waitForText} from "./harness.mjs";

const SECONDS = Number(process.env.GZORB_BENCH_SECONDS ?? 5);
const SETTLED = Number(process.env.GZORB_BENCH_SETTLED ?? 15);
const CLICKS = Number(process.env.GZORB_BENCH_CLICKS ?? 30);
// GZORB_BENCH_CPU=0 leaves the processor out: sound alone, in a minute or two.
const CPU = process.env.GZORB_BENCH_CPU !== "0";
const engines = (process.env.GZORB_BENCH_ENGINES ?? ENGINES.join(",")).split(",");
const DISPLAY = process.env.GZORB_BENCH_DISPLAY ?? ":37";
const CORES = process.env.GZORB_BENCH_CORES ?? `0-${cpus().length - 1}`;

// The desk: one JSON line a request, one a reply.
const desk = spawn(new URL("../../scripts/browser-desk", import.meta.url).pathname,
                   ["--display", DISPLAY, "--cores", CORES], {stdio: ["pipe", "pipe", "inherit"]});
// A run stopped from outside still takes the desk down.
process.on("exit", () => desk.kill("SIGTERM"));
const replies = createInterface({input: desk.stdout})[Symbol.asyncIterator]();
const {env, pulse, xserver} = JSON.parse((await replies.next()).value);
async function ask(request) {
  desk.stdin.write(JSON.stringify(request) + "\n");
  return JSON.parse((await replies.next()).value);
}
// Everything measured runs on the desk's cores: the browsers inherit them.
spawn("taskset", ["-a", "-p", "-c", CORES, String(process.pid)], {stdio: "ignore"});
await sleep(200);

// Processor seconds so far of `root`'s tree (without `root` itself when
// `skipRoot`).
const TICKS = 100;
function treeSeconds(root, skipRoot = false) {
  const parent = new Map();
  const used = new Map();
  for (const name of readdirSync("/proc").filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(fields[1]));
      used.set(Number(name), (Number(fields[11]) + Number(fields[12])) / TICKS);
    } catch {
      // The process ended meanwhile.
    }
  }
  let total = 0;
  for (const [pid, seconds] of used) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) {
      if (p === root) {
        total += skipRoot && pid === root ? 0 : seconds;
        break;
      }
    }
  }
  return total;
}

const bareSound = `<!doctype html><title>bare sound</title><body style="margin:0;background:#000">
<canvas width="640" height="350"></canvas>
<script>
let context = null;
addEventListener("keydown", () => {
  if (!context) {
    context = new AudioContext({sampleRate: 48000, latencyHint: 0});
    // A silent source keeps the device running between clicks, as no
    // engine then has a reason to let it rest.
    const hold = new ConstantSourceNode(context, {offset: 0});
    hold.connect(context.destination);
    hold.start();
  }
  if (context.state !== "running") {
    context.resume();
  }
  // A buffer of its own length, so no engine's idea of the current time
  // can cut it short.
  const click = new AudioBuffer({length: 264, sampleRate: 48000});
  click.getChannelData(0).forEach((_, i, samples) => {
    samples[i] = (Math.floor(i / 80) % 2 ? -0.2 : 0.2);
  });
  const tone = new AudioBufferSourceNode(context, {buffer: click});
  tone.connect(context.destination);
  tone.start();
});
</script>`;
const bare = await new Promise((done) => {
  const server = createServer((request, response) => response.writeHead(200, {"Content-Type": "text/html"}).end(bareSound));
  server.listen(0, "127.0.0.1", () => done({url: `http://127.0.0.1:${server.address().port}/`, server}));
});
const site = await serveSite();

const shown = (x) => (x === undefined ? "" : x.toFixed(3));
const results = new Map();

async function measureEngine(name) {
  const engine = await startEngine(name, {env});
  const {page} = engine;
  const rows = [];
  const key = (k, settle = 300) => ask({do: "press", key: k}).then(() => sleep(settle));

  // Processor use over `seconds` from now: the engine, the sound server, the X server.
  async function share(seconds) {
    const before = [treeSeconds(engine.pid, engine.skipRoot), treeSeconds(pulse), treeSeconds(xserver)];
    const started = Date.now();
    await sleep(seconds * 1000);
    const after = [treeSeconds(engine.pid, engine.skipRoot), treeSeconds(pulse), treeSeconds(xserver)];
    const wall = (Date.now() - started) / 1000;
    return after.map((a, i) => (a - before[i]) / wall);
  }
  // Each screen twice: on entering it, and settled from SETTLED seconds on.
  // The first seconds on a screen carry costs that end by themselves (code
  // compiled again into faster code, the audio device kept a while after
  // a tone). `still` checks that the screen still shows when a window ends.
  async function measure(screen, {seconds = SECONDS, settle = true, still = async () => {}} = {}) {
    if (!CPU) {
      return;
    }
    await sleep(1500);
    const entering = await share(seconds);
    await still();
    let settled;
    if (settle) {
      await sleep(Math.max(0, SETTLED - 1.5 - seconds) * 1000);
      settled = await share(seconds);
      await still();
    }
    rows.push({screen, entering, settled});
    console.log(`${name}: ${screen}: on entering ${entering.map(shown).join(" / ")}` +
                (settled ? `, settled ${settled.map(shown).join(" / ")}` : "") + " (engine / sound server / X server)");
  }
  const showing = (row, text) => () => waitForText(page, row, text, {timeout: 1000});
  const notShowing = (text) => async () => {
    if ((await readScreen(page)).rows.some((line) => line.includes(text))) {
      throw new Error(`the screen left for one showing ${JSON.stringify(text)}`);
    }
  };
  // A click on the canvas, as a player's first: the page takes the keys
  // (not the address bar) and may start its sound.
  async function clickCanvas() {
    const at = await page.evaluate(() => {
      const box = document.querySelector("canvas").getBoundingClientRect();
      return {x: screenX + (outerWidth - innerWidth) / 2 + box.left + box.width / 2,
              y: screenY + outerHeight - innerHeight + box.top + box.height / 2};
    });
    await ask({do: "point", ...at});
    await sleep(500);
  }
  // Key to sound for `count` presses of `k`, every fourth after 3 s of quiet.
  async function keyToSound(k, count) {
    await ask({do: "listen"});
    const prompt = [];
    const quiet = [];
    for (let i = 0; i < count; ++i) {
      const rested = i % 4 === 3;
      await sleep(rested ? 3000 : 250 + Math.random() * 200);
      const {heard} = await ask({do: "click", key: k, limit: 0.5});
      (rested ? quiet : prompt).push(heard);
    }
    await ask({do: "deaf"});
    return {prompt, quiet};
  }

  // The engine's own price for a changed picture, apart from any program:
  // a canvas of the program's size, desynchronized as the page's is, whose
  // `width`x`height` corner changes `perSecond` times a second.
  async function measureBareCanvas(screen, width, height, perSecond) {
    if (!CPU) {
      return;
    }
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
    await measure(screen);
  }

  await page.goto("about:blank");
  await measure("a blank page (the engine alone)");
  await measureBareCanvas("a bare canvas, a character cell changed 5 times a second", 16, 28, 5);
  await measureBareCanvas("a bare canvas, a 1200x600 block changed 18.2 times a second", 1200, 600, 18.2);
  await page.goto(bare.url);
  await clickCanvas();
  // The first key makes the audio context.
  await key("Right", 1000);
  const bareClicks = await keyToSound("Right", CLICKS);
  await page.goto(site.url);
  const MENU = "PRESS SPACE TO VIEW HIGH SCORES";
  await waitForText(page, 23, MENU, {timeout: 30000});
  await clickCanvas();
  const menuSeconds = Math.min(SECONDS, 6);
  await measure("main menu", {seconds: menuSeconds, settle: false, still: showing(23, MENU)});
  // The options screen: sounds on, then SPEED switched back and forth.
  for (let i = 0; i < 3; ++i) {
    await key("Down");
  }
  await key("Return", 800);
  await waitForText(page, 9, "O P T I O N S");
  await key("Down");
  await key("Down");
  await key("Right");
  await waitForText(page, 15, "SOUNDS : ON");
  await key("Up");
  await key("Up");
  const pageClicks = await keyToSound("Right", CLICKS + (CLICKS % 2));
  await waitForText(page, 11, "SPEED : SLOW");
  // The sweep into the options screen, three times: a silence inside it
  // is a tone that came late.
  const sweepGaps = [];
  await ask({do: "listen"});
  for (let i = 0; i < 3; ++i) {
    await key("Escape", 800);
    for (let j = 0; j < 3; ++j) {
      await key("Down");
    }
    sweepGaps.push((await ask({do: "sweep", key: "Return"})).gaps);
    await waitForText(page, 9, "O P T I O N S");
  }
  await ask({do: "deaf"});
  await key("Escape", 1000);
  await waitForText(page, 23, MENU);
  await waitForText(page, 23, "PRESS ANY KEY TO EXIT CREDITS", {timeout: 15000});
  await measure("credits roll", {still: showing(23, "PRESS ANY KEY TO EXIT CREDITS")});
  await key("x");
  await waitForText(page, 23, MENU);
  await key("space");
  await waitForText(page, 23, "PRESS ANY KEY TO EXIT HIGH SCORES");
  await measure("high scores", {still: showing(23, "PRESS ANY KEY TO EXIT HIGH SCORES")});
  await key("x");
  await waitForText(page, 23, MENU);
  await measure("main menu, come back to", {seconds: menuSeconds, settle: false, still: showing(23, MENU)});
  await key("Down");
  await key("Return");
  await waitForText(page, 0, "MOVE BLOCK LEFT");
  await measure("how to play", {still: showing(0, "MOVE BLOCK LEFT")});
  await key("x");
  await waitForText(page, 23, MENU);
  // Back on the menu the highlight may be anywhere.
  for (let i = 0; i < 5 && textColour(await readScreen(page), 12, "PLAY GLOMBA-ZORB!") !== "#ffffff"; ++i) {
    await key("Down");
  }
  await key("Return", 1500);
  await measure("a game, sound on", {still: notShowing(MENU)});
  await key("p");
  await measure("a paused game", {still: notShowing(MENU)});
  await key("p");
  await key("Escape");
  await waitForText(page, 0, "EXIT GAME");
  await measure("the game's question", {still: showing(0, "EXIT GAME")});
  await key("y");
  await waitForText(page, 23, MENU, {timeout: 30000}).catch(() => {});
  await page.goto(`${site.url}?program=gzorbd`);
  await waitForText(page, 0, "Load / make file", {timeout: 30000});
  await clickCanvas();
  await measure("designer files prompt", {still: showing(0, "Load / make file")});
  for (const c of "bench") {
    await key(c, 100);
  }
  await key("Return");
  await waitForText(page, 0, "Create it?[Y/N]");
  await measure("designer's new-file question", {still: showing(0, "Create it?[Y/N]")});
  await key("y");
  await waitForText(page, 18, "Mode: normal");
  await measure("designer editor", {still: showing(18, "Mode: normal")});
  await engine.close();
  results.set(name, {rows, pageClicks, bareClicks, sweepGaps});
  console.log(`${name}: key to sound ${delays(pageClicks.prompt)} ms, after quiet ${delays(pageClicks.quiet)} ms; ` +
              `a bare page ${delays(bareClicks.prompt)} ms, after quiet ${delays(bareClicks.quiet)} ms; ` +
              `silences inside sweeps ${sweepGaps.join(", ")}`);
}

// Median / p95 in ms of the heard ones, and how many were not heard.
function delays(values) {
  const got = values.filter((v) => v !== null).map((v) => v * 1000).sort((a, b) => a - b);
  if (got.length === 0) {
    return "nothing heard";
  }
  const at = (q) => got[Math.min(got.length - 1, Math.round(q * (got.length - 1)))];
  const missing = values.length - got.length;
  return `${at(0.5).toFixed(1)} / ${at(0.95).toFixed(1)}${missing ? ` (${missing} of ${values.length} not heard)` : ""}`;
}

try {
  for (const name of engines) {
    await measureEngine(name);
  }
} finally {
  await site.close();
  bare.server.close();
  await ask({do: "end"}).catch(() => {});
}

// The table the README shows: each engine's tree, settled where a screen
// settles (on entering otherwise), with the sound server's share beside it.
const measured = [...results.keys()];
console.log(`\n${SITE}, ${SECONDS} s a window, settled from ${SETTLED} s on, a 1280x1000 window; ` +
            `cores ${CORES}, load ${readFileSync("/proc/loadavg", "utf8").split(" ")[0]}`);
console.log(`| screen | ${measured.join(" | ")} |`);
console.log(`|---|${measured.map(() => "---|").join("")}`);
for (const [i, {screen}] of results.get(measured[0]).rows.entries()) {
  const cells = measured.map((name) => {
    const row = results.get(name).rows[i];
    const [tree, sound] = row.settled ?? row.entering;
    return `${tree.toFixed(3)} (${sound.toFixed(3)})`;
  });
  console.log(`| ${screen} | ${cells.join(" | ")} |`);
}
const clickRow = (label, pick) => console.log(`| ${label} | ${measured.map((name) => delays(pick(results.get(name)))).join(" | ")} |`);
clickRow("key to sound, the options screen's click (median / p95 ms)", (r) => r.pageClicks.prompt);
clickRow("the same, a bare page", (r) => r.bareClicks.prompt);
clickRow("key to sound after 3 s of quiet", (r) => r.pageClicks.quiet);
clickRow("the same, a bare page", (r) => r.bareClicks.quiet);
console.log(`| silences of 1 ms or more inside three sweeps into the options screen | ${measured.map((name) => results.get(name).sweepGaps.join(", ")).join(" | ")} |`);
