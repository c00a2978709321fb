// Game files made for the browser tests, and taking them in through the
// page's Import as a player does.
import {chooseImports} from "./harness.mjs";

// GZORB.DAT: sounds off, flags 0, the save flag, and a table of `entries`
// ([name, score] best first, the rest zeros).
export function settingsFile(saveFlag, entries = []) {
  const bytes = Buffer.alloc(768);
  bytes.writeInt16LE(saveFlag, 4);
  entries.forEach(([name, score], i) => {
    const base = (i + 1) * 128;
    bytes.writeInt32LE(score, base);
    bytes.write(name.padEnd(20), base + 4, "latin1");
    bytes.write("Default ", base + 26, "latin1");
  });
  return bytes;
}

export function tableNames(bytes) {
  return [1, 2, 3, 4, 5].map((i) => bytes.subarray(i * 128 + 4, i * 128 + 24).toString("latin1").trimEnd());
}

// A fresh sprite set, as the designer makes one.
export function freshSet() {
  return Buffer.concat([Buffer.from("Gzorb", "latin1"), Buffer.alloc(340, 0), Buffer.alloc(3060, 16), Buffer.alloc(1, 0)]);
}

// Chooses `paths` with the page's Import button. When the page asks
// whether GZORB.DAT may replace the scores kept, answers `scores`
// ("replace" or "keep"); resolves once the status line starts with `done`.
export async function importPaths(tab, paths, {done = "Imported", scores = "replace"} = {}) {
  await tab.bringToFront();
  // The status of an earlier import is no answer to this one.
  await tab.$eval("#status", (e) => {
    e.textContent = "";
  });
  await chooseImports(tab, paths);
  const asked = await tab.waitForFunction((d) => document.getElementById("replaceScores").open ||
                                             document.getElementById("status").textContent.startsWith(d), {}, done)
    .then(() => tab.$eval("#replaceScores", (e) => e.open));
  if (asked) {
    await tab.click(`#replaceScores button[value="${scores}"]`);
    await tab.waitForFunction((d) => document.getElementById("status").textContent.startsWith(d), {}, done);
  }
  return asked;
}
