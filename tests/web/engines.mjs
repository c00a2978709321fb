// The three browser engines a player may have, each started in a real
// window on a given X server with its sound through a given sound server:
// Chromium and Firefox ESR through puppeteer-core (Firefox over WebDriver
// BiDi), WebKitGTK's MiniBrowser through Debian's WebKitWebDriver. Each
// gives a page with `goto(url)` and `evaluate(fn, ...args)` as puppeteer's
// does (enough for the harness's screen reading), the process whose tree
// is the engine, and close().
import {spawn} from "node:child_process";
import {mkdtempSync, rmSync} from "node:fs";
import {createServer} from "node:net";
import {tmpdir} from "node:os";
import {join} from "node:path";
import puppeteer from "puppeteer-core";

export const ENGINES = ["chromium", "firefox", "webkit"];
const MINIBROWSER = process.env.MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// Starts `engine` with a fresh profile in a `width`x`height` window;
// `env` holds DISPLAY and PULSE_SERVER.
export async function startEngine(engine, {env, width = 1280, height = 1000}) {
  const profile = mkdtempSync(join(tmpdir(), `gzorb-${engine}-`));
  const environment = {...process.env, ...env};
  const removeProfile = () => rmSync(profile, {recursive: true, force: true});
  if (engine === "chromium") {
    const args = ["--no-first-run", "--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--disable-dev-shm-usage", "--ozone-platform=x11", "--password-store=basic",
                  `--window-size=${width},${height}`, "--window-position=0,0"];
    if (process.getuid?.() === 0) {
      args.push("--no-sandbox");
    }
    const browser = await puppeteer.launch({executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
                                            headless: false, args, userDataDir: profile, env: environment,
                                            defaultViewport: null});
    return fromPuppeteer(engine, browser, removeProfile);
  }
  if (engine === "firefox") {
    const browser = await puppeteer.launch({browser: "firefox", executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
                                            headless: false, userDataDir: profile, env: environment,
                                            args: [`--width=${width}`, `--height=${height}`], defaultViewport: null,
                                            extraPrefsFirefox: {"media.autoplay.default": 0}});
    return fromPuppeteer(engine, browser, removeProfile);
  }
  if (engine === "webkit") {
    return startWebKit(environment, width, height, removeProfile);
  }
  throw new Error(`no engine called ${engine}`);
}

async function fromPuppeteer(engine, browser, removeProfile) {
  const pages = await browser.pages();
  const page = pages[0] ?? await browser.newPage();
  return {
    engine, page, pid: browser.process().pid,
    async close() {
      await browser.close();
      removeProfile();
    },
  };
}

function freePort() {
  return new Promise((done) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const {port} = server.address();
      server.close(() => done(port));
    });
  });
}

// WebDriver's classic protocol, as much of it as the page needs.
async function startWebKit(env, width, height, removeProfile) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {env, stdio: ["ignore", "ignore", "inherit"]});
  process.on("exit", () => driver.kill());
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, path, body) => {
    const response = await fetch(base + path, {method, headers: {"Content-Type": "application/json"},
                                               body: body === undefined ? undefined : JSON.stringify(body)});
    const answer = await response.json();
    if (answer.value?.error) {
      throw new Error(`WebKitWebDriver: ${answer.value.error}: ${answer.value.message}`);
    }
    return answer.value;
  };
  let session = null;
  for (const deadline = Date.now() + 10000; !session;) {
    try {
      session = await call("POST", "/session", {capabilities: {alwaysMatch: {
        "webkitgtk:browserOptions": {binary: MINIBROWSER, args: ["--automation"]}}}});
    } catch (e) {
      if (Date.now() > deadline) {
        driver.kill();
        throw e;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const at = `/session/${session.sessionId}`;
  await call("POST", `${at}/window/rect`, {x: 0, y: 0, width, height});
  const page = {
    goto: (url) => call("POST", `${at}/url`, {url}),
    evaluate: (fn, ...args) => call("POST", `${at}/execute/sync`, {
      script: `return (${typeof fn === "function" ? fn.toString() : `() => (${fn})`}).apply(null, arguments);`, args,
    }),
  };
  return {
    engine: "webkit", page,
    // The driver is not the engine: its tree starts at the browser.
    pid: driver.pid, skipRoot: true,
    async close() {
      await call("DELETE", at).catch(() => {});
      driver.kill();
      removeProfile();
    },
  };
}
