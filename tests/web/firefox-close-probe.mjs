// What Firefox does to the scripts of a tab as it closes, on a bare page:
// closes a tab CLOSES times and counts the closes in which Firefox printed
// "Script terminated", and where (the page's own code or its handlers),
// which handlers ran to their end, and the longest each was seen running
// (to a quarter second).
//
//   node firefox-close-probe.mjs [--busy] [--spin MS] [--handlers a,b] [--closes N]
//
// --busy: the page runs script all the time, 4 ms at a go with a message
//   to itself between (as a program's loop does), else it does nothing;
// --handlers: window blur, pagehide, unload, beforeunload, document
//   visibilitychange, freeze (default: blur,pagehide,visibilitychange,unload),
//   each running for --spin milliseconds (default 0).
import http from "node:http";
import {parseArgs} from "node:util";
import {ENGINE, sleep, startBrowser} from "./harness.mjs";

if (ENGINE !== "firefox") {
  throw new Error("a probe of Firefox: GZORB_ENGINE=firefox");
}

const {values: options} = parseArgs({options: {
  busy: {type: "boolean", default: false},
  spin: {type: "string", default: "0"},
  handlers: {type: "string", default: "blur,pagehide,visibilitychange,unload"},
  closes: {type: "string", default: "10"},
}});
const handlers = options.handlers.split(",").filter(Boolean);

// The loop is on line 2 and the handlers on line 5, so the message says
// which of them ran.
const html = `<!doctype html><title>probe</title><script>
const slice = () => { for (const end = performance.now() + 4; performance.now() < end;) {} const c = new MessageChannel(); c.port1.onmessage = slice; c.port2.postMessage(0); };
if (${options.busy}) slice();
for (const type of ${JSON.stringify(handlers)}) {
  (type === "visibilitychange" || type === "freeze" ? document : window).addEventListener(type, () => { console.log("probe " + type + " began"); const start = performance.now(); for (let said = 0; performance.now() < start + ${Number(options.spin)};) { if (performance.now() - start >= said + 250) { said += 250; console.log("probe " + type + " ran " + said); } } console.log("probe " + type + " ended"); });
}
</script>`;
const server = http.createServer((request, response) => {
  response.setHeader("content-type", "text/html");
  response.end(html);
});
await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
const browser = await startBrowser();
let said = "";
for (const stream of [browser.browser.process().stdout, browser.browser.process().stderr]) {
  stream.on("data", (d) => {
    said += d;
  });
}
const tally = {closes: 0, cut: 0, where: {}, ended: {}, longest: {}};
try {
  // In WebDriver, closing the last window ends the session.
  await browser.newPage();
  for (let i = 0; i < Number(options.closes); ++i) {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await sleep(300);
    said = "";
    await page.close();
    await sleep(Math.max(500, 4 * Number(options.spin) * handlers.length));
    tally.closes += 1;
    const cut = said.split("\n").filter((line) => line.includes("Script terminated"));
    tally.cut += cut.length > 0 ? 1 : 0;
    for (const line of cut) {
      const where = /, line 2:/.test(line) ? "the page's loop" : /, line 5:/.test(line) ? "a handler" : line;
      tally.where[where] = (tally.where[where] ?? 0) + 1;
    }
    for (const [, type] of said.matchAll(/probe (\w+) ended/g)) {
      tally.ended[type] = (tally.ended[type] ?? 0) + 1;
    }
    for (const [, type, ms] of said.matchAll(/probe (\w+) ran (\d+)/g)) {
      tally.longest[type] = Math.max(tally.longest[type] ?? 0, Number(ms));
    }
  }
} finally {
  await browser.close();
  server.close();
}
console.log(JSON.stringify({...options, ...tally}));
