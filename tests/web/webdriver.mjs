// WebKitGTK driven through WebKitWebDriver (W3C WebDriver over HTTP), its
// MiniBrowser on an X server of our own, with the part of puppeteer's Page
// interface the browser tests use, so a test reads the same in every
// engine. A page is one of the browser's windows; the driver talks to one
// window at a time, so each call first switches to its page's.
import {spawn} from "node:child_process";
import {createServer} from "node:net";
import {mkdirSync, writeFileSync} from "node:fs";
import {join} from "node:path";

const DRIVER = process.env.WEBKIT_WEBDRIVER ?? "/usr/bin/WebKitWebDriver";
const MINIBROWSER = process.env.WEBKIT_MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

// The driver's code points for the keys puppeteer names.
const KEYS = {
  Backspace: "\uE003", Tab: "\uE004", Enter: "\uE007", Shift: "\uE008", Control: "\uE009", Alt: "\uE00A",
  Escape: "\uE00C", PageUp: "\uE00E", PageDown: "\uE00F", End: "\uE010", Home: "\uE011", ArrowLeft: "\uE012",
  ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015", Insert: "\uE016", Delete: "\uE017",
  F1: "\uE031", F2: "\uE032", F3: "\uE033", F4: "\uE034", F5: "\uE035", F6: "\uE036", F7: "\uE037",
  F8: "\uE038", F9: "\uE039", F10: "\uE03A", F11: "\uE03B", F12: "\uE03C",
};
const keyValue = (key) => KEYS[key] ?? key;

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const {port} = server.address();
      server.close(() => done(port));
    });
  });
}

async function until(what, check, timeout) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`${what} within ${timeout} ms`);
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.current = null;
  }

  async send(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method, headers: {"Content-Type": "application/json"},
      body: body === undefined ? (method === "POST" ? "{}" : undefined) : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    }
    return answer.value;
  }

  async use(handle) {
    if (this.current !== handle) {
      await this.send("POST", "/window", {handle});
      this.current = handle;
    }
  }
}

class Keyboard {
  constructor(page) {
    this.page = page;
  }

  async actions(steps) {
    await this.page.use();
    await this.page.session.send("POST", "/actions", {actions: [{type: "key", id: "keyboard", actions: steps}]});
  }

  down(key) {
    return this.actions([{type: "keyDown", value: keyValue(key)}]);
  }

  up(key) {
    return this.actions([{type: "keyUp", value: keyValue(key)}]);
  }

  press(key) {
    return this.actions([{type: "keyDown", value: keyValue(key)}, {type: "keyUp", value: keyValue(key)}]);
  }

  type(text) {
    return this.actions([...text].flatMap((c) => [{type: "keyDown", value: c}, {type: "keyUp", value: c}]));
  }
}

// Runs `fn` in the page with `args` and hands back its (awaited) value, or
// its error as an error here.
const EVALUATE = `
  const done = arguments[arguments.length - 1];
  const [source, args] = arguments;
  Promise.resolve().then(() => (0, eval)("(" + source + ")")(...args))
    .then((value) => done({value: value === undefined ? null : value}), (e) => done({error: String(e) + "\\n" + ((e && e.stack) || "")}));
`;

class Page {
  constructor(session, handle) {
    this.session = session;
    this.handle = handle;
    this.keyboard = new Keyboard(this);
  }

  use() {
    return this.session.use(this.handle);
  }

  async goto(url) {
    await this.use();
    await this.session.send("POST", "/url", {url});
  }

  async reload() {
    await this.use();
    await this.session.send("POST", "/refresh");
  }

  async evaluate(fn, ...args) {
    await this.use();
    const source = typeof fn === "function" ? fn.toString() : `() => (${fn})`;
    const answer = await this.session.send("POST", "/execute/async", {script: EVALUATE, args: [source, args]});
    if (answer.error) {
      throw new Error(answer.error);
    }
    return answer.value;
  }

  async waitForFunction(fn, {timeout = 30000, polling = 50} = {}, ...args) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) {
        return value;
      }
      if (Date.now() > deadline) {
        throw new Error(`waiting for ${fn.toString().slice(0, 80)} failed: ${timeout} ms exceeded`);
      }
      await new Promise((r) => setTimeout(r, polling));
    }
  }

  $eval(selector, fn, ...args) {
    return this.evaluate(new Function("selector", "source", "args",
                                      "return (0, eval)('(' + source + ')')(document.querySelector(selector), ...args);"),
                         selector, fn.toString(), args);
  }

  title() {
    return this.evaluate(() => document.title);
  }

  async element(selector) {
    await this.use();
    const found = await this.session.send("POST", "/element", {using: "css selector", value: selector});
    return found[ELEMENT];
  }

  async click(selector) {
    await this.session.send("POST", `/element/${await this.element(selector)}/click`);
  }

  // Chooses files in a file input, as the file dialog would.
  async uploadFile(selector, paths) {
    await this.session.send("POST", `/element/${await this.element(selector)}/value`, {text: paths.join("\n")});
  }

  // Picks the option of `value` in a select, as the player's choice does.
  select(selector, value) {
    return this.$eval(selector, (e, v) => {
      e.value = v;
      e.dispatchEvent(new Event("input", {bubbles: true}));
      e.dispatchEvent(new Event("change", {bubbles: true}));
    }, value);
  }

  async focus(selector) {
    await this.$eval(selector, (e) => e.focus());
  }

  async bringToFront() {
    await this.use();
  }

  async screenshot({path} = {}) {
    await this.use();
    const png = Buffer.from(await this.session.send("GET", "/screenshot"), "base64");
    if (path) {
      writeFileSync(path, png);
    }
    return png;
  }

  // The driver reports no page errors.
  on() {
    return this;
  }

  async close() {
    await this.use();
    const left = await this.session.send("DELETE", "/window");
    this.session.current = null;
    if (left.length > 0) {
      await this.session.use(left[0]);
    }
  }
}

class Browser {
  constructor(session, stop) {
    this.session = session;
    this.stop = stop;
    this.unused = null;
  }

  // The first page is the window the session opened with; each later one
  // a new window.
  async newPage() {
    if (this.unused) {
      const page = new Page(this.session, this.unused);
      this.unused = null;
      return page;
    }
    const {handle} = await this.session.send("POST", "/window/new", {type: "window"});
    return new Page(this.session, handle);
  }

  async close() {
    try {
      await fetch(`${this.session.base}/session/${this.session.id}`, {method: "DELETE"});
    } finally {
      await this.stop();
    }
  }
}

// Starts WebKitWebDriver on a free port and a MiniBrowser session through
// it on X display `display`, with `home` as its home folder and `env` added
// to its environment; resolves to a Browser, whose `pid` is the driver's
// (the browser's processes are its children). The browser downloads into
// the home's "downloads".
export async function launchWebKit({display, home, args = [], env: added = {}}) {
  const port = await freePort();
  mkdirSync(join(home, ".config"), {recursive: true});
  writeFileSync(join(home, ".config", "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/downloads"\n');
  const env = {...process.env, ...added, DISPLAY: display, HOME: home, XDG_CONFIG_HOME: join(home, ".config")};
  const driver = spawn(DRIVER, [`--port=${port}`], {env, stdio: "ignore"});
  const exited = new Promise((done) => driver.once("exit", done));
  const stop = async () => {
    driver.kill();
    await exited;
  };
  try {
    const base = `http://127.0.0.1:${port}`;
    await until("WebKitWebDriver answered", () => fetch(`${base}/status`).then((r) => r.ok), 10000);
    const answer = await fetch(`${base}/session`, {
      method: "POST", headers: {"Content-Type": "application/json"},
      body: JSON.stringify({capabilities: {alwaysMatch: {
        "webkitgtk:browserOptions": {binary: MINIBROWSER, args: ["--automation", ...args]},
        timeouts: {script: 120000, pageLoad: 60000},
      }}}),
    }).then((r) => r.json());
    if (!answer.value?.sessionId) {
      throw new Error(`no WebKit session: ${JSON.stringify(answer.value)}`);
    }
    const session = new Session(base, answer.value.sessionId);
    const browser = new Browser(session, stop);
    browser.pid = driver.pid;
    browser.unused = await session.send("GET", "/window");
    session.current = browser.unused;
    return browser;
  } catch (e) {
    await stop();
    throw e;
  }
}
