// The three browser engines a player may have, started in one place for
// the tests and the benchmark: Chromium and Firefox ESR through
// puppeteer-core (Firefox over WebDriver BiDi), WebKitGTK's MiniBrowser
// through Debian's WebKitWebDriver (webdriver.mjs). For the tests an
// engine runs headless (WebKit, which has no such mode, on an X server of
// its own) with the flags that let a page nobody looks at keep its pace and
// play sound; on a player's desk it opens a window there, as a player's
// browser is, and plays into the desk's sound server.
import {spawn} from "node:child_process";
import puppeteer from "puppeteer-core";
import {launchWebKit} from "./webdriver.mjs";

export const ENGINES = ["chromium", "firefox", "webkit"];
const CHROMIUM = process.env.CHROMIUM ?? "/usr/bin/chromium";
const FIREFOX = process.env.FIREFOX ?? "/usr/bin/firefox-esr";

// Starts `engine` on the profile folder `profile`, its downloads going to
// `downloads`; `prefs` are Firefox's preferences for the profile. With
// `desk` (the environment of a player's desk: DISPLAY, PULSE_SERVER, ...)
// it opens a `width`x`height` window there instead of running headless.
// Resolves to {browser, pid, skipRoot, close()}: `browser` is puppeteer's
// Browser, or for WebKit one with the part of it webdriver.mjs gives; `pid`
// is the process whose tree is the engine (`skipRoot`: without that
// process itself, the driver).
export async function startEngine(engine, {profile, downloads, prefs = {}, desk = null, width = 1280, height = 1000}) {
  const start = {chromium: startChromium, firefox: startFirefox, webkit: startWebKit}[engine];
  if (!start) {
    throw new Error(`no engine called ${engine}: one of ${ENGINES.join(", ")}`);
  }
  return start({profile, downloads, prefs, desk, width, height});
}

async function startChromium({profile, downloads, desk, width, height}) {
  const args = [
    "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`,
    // Containers often give /dev/shm only a few megabytes.
    "--disable-dev-shm-usage",
  ];
  if (desk) {
    args.push("--ozone-platform=x11", "--password-store=basic", `--window-size=${width},${height}`, "--window-position=0,0");
  } else {
    args.push("--headless", "--disable-gpu", "--disable-quic",
              // Timers and drawing keep their pace in a page nobody looks at.
              "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
              "--autoplay-policy=no-user-gesture-required");
  }
  if (process.getuid?.() === 0) {
    args.push("--no-sandbox");
  }
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM, headless: !desk, args,
    ...(desk ? {env: {...process.env, ...desk}, defaultViewport: null} : {defaultViewport: {width: 1024, height: 800}}),
    downloadBehavior: {policy: "allow", downloadPath: downloads},
  });
  return {browser, pid: browser.process().pid, skipRoot: false, close: () => browser.close()};
}

async function startFirefox({profile, downloads, prefs, desk, width, height}) {
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: FIREFOX, headless: !desk, userDataDir: profile,
    ...(desk ? {env: {...process.env, ...desk}, args: [`--width=${width}`, `--height=${height}`], defaultViewport: null}
             : {defaultViewport: {width: 1024, height: 800}}),
    extraPrefsFirefox: {
      // Sound without a click first, as Chromium's flag allows.
      "media.autoplay.default": 0,
      // Downloads go to the folder without a question.
      "browser.download.folderList": 2, "browser.download.dir": downloads, "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
      // The page's own messages on the standard output, for a failing
      // test; not in a window on a desk, where Firefox's page stopped
      // drawing after some clicks with them on.
      "devtools.console.stdout.content": !desk,
      ...prefs,
    },
  });
  return {browser, pid: browser.process().pid, skipRoot: false, close: () => browser.close()};
}

// Headless, on display GZORB_X_DISPLAY when set, else on the first free
// one.
async function startWebKit({profile, desk, width, height}) {
  if (desk) {
    const browser = await launchWebKit({display: desk.DISPLAY, home: profile, env: desk});
    await browser.session.send("POST", "/window/rect", {x: 0, y: 0, width, height});
    return {browser, pid: browser.pid, skipRoot: true, close: () => browser.close()};
  }
  const wanted = process.env.GZORB_X_DISPLAY;
  const args = [...(wanted ? [wanted] : ["-displayfd", "3"]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"];
  const server = spawn("Xvfb", args, {stdio: ["ignore", "ignore", "pipe", "pipe"]});
  const stopServer = () => new Promise((done) => {
    if (server.exitCode !== null) {
      done();
      return;
    }
    server.once("exit", done);
    server.kill();
  });
  try {
    const display = await new Promise((done, fail) => {
      let said = "";
      server.once("exit", (code) => fail(new Error(`Xvfb ended (${code}): ${said}`)));
      server.stderr.on("data", (d) => {
        said += d;
      });
      if (wanted) {
        // Ready once it takes connections: the driver's browser retries.
        setTimeout(() => done(wanted), 500);
      } else {
        server.stdio[3].on("data", (d) => done(`:${String(d).trim()}`));
      }
    });
    const browser = await launchWebKit({display, home: profile, args: ["--autoplay-policy=allow"]});
    return {
      browser, pid: browser.pid, skipRoot: true,
      async close() {
        await browser.close();
        await stopServer();
      },
    };
  } catch (e) {
    await stopServer();
    throw e;
  }
}
