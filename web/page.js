// The page around the two programs: picks the program from the address,
// keeps its files in the browser's storage, gives it sound once the browser
// allows it, and offers fullscreen, file import and export, and replays.
"use strict";

(() => {
  const DIRECTORY = "/gzorb";
  // The game's replays, kept apart from the programs' folder.
  const REPLAYS = "/gzorb-replays";
  const params = new URLSearchParams(location.search);
  const program = params.get("program") === "gzorbd" ? "gzorbd" : "gzorb";
  const canvas = document.getElementById("screen");
  const statusLine = document.getElementById("status");

  document.title = program === "gzorbd" ? "gzorbd, the gzorb sprite designer" : "gzorb";
  document.getElementById("name").textContent = program;
  const other = document.getElementById("other");
  if (program === "gzorbd") {
    other.textContent = "Play gzorb";
    other.href = "./";
  }

  function say(text, isError) {
    statusLine.textContent = text;
    statusLine.title = text;
    statusLine.className = isError ? "error" : "";
  }
  // The Key map dialog takes the keys before anything else on the page.
  const keyMap = GzorbKeyMap.setUp({program, say, canvas});
  // Import and export; files chosen before the program runs wait for it.
  const transfer = GzorbTransfer.setUp({program, say, keyMapChanged: () => keyMap.fileChanged(),
                                        onListed: () => replays?.follow()});

  // ---- Loading, and a program that cannot run --------------------------------
  const loading = document.getElementById("loading");
  function showLoading(text, fraction) {
    loading.hidden = false;
    document.getElementById("loadingText").textContent = text;
    const bar = document.getElementById("loadingBar");
    if (fraction === undefined) {
      bar.removeAttribute("value");
    } else {
      bar.value = fraction;
    }
  }

  let failed = false;
  function fail(text) {
    if (failed) {
      return;
    }
    failed = true;
    transfer.cannotStart(`${program} did not start`);
    loading.hidden = true;
    document.body.dataset.program = "failed";
    document.getElementById("overlayText").textContent = text;
    const restart = document.getElementById("restart");
    restart.textContent = "Reload";
    document.getElementById("overlay").hidden = false;
    restart.focus();
  }

  // A replay asked for by the address, and the Watch and Link buttons.
  const replays = GzorbReplays.setUp({program, params, directory: REPLAYS, say, fail,
                                      download: (name, blob) => GzorbTransfer.download(name, blob)});
  const watching = replays.request !== null;
  if (watching) {
    document.title = "gzorb: a replay";
  }
  // What the program last said: how a replay ended, or why it could not.
  let lastSaid = "";

  // A trap in the program (a fault the runtime did not turn into an abort)
  // ends it as an abort does.
  const trapped = (error) => {
    if (typeof WebAssembly === "object" && error instanceof WebAssembly.RuntimeError) {
      fail(`${program} stopped with an error (${error.message}). Reload the page to start again.`);
    }
  };
  window.addEventListener("error", (event) => trapped(event.error));
  window.addEventListener("unhandledrejection", (event) => trapped(event.reason));

  // Downloads one of the program's files, telling the player how far it
  // got; null (and the page says why) when it cannot.
  async function fetchWithProgress(name) {
    try {
      const response = await fetch(name);
      if (!response.ok) {
        throw new Error(`${name}: the server answered ${response.status} ${response.statusText}`);
      }
      // A compressed answer gives the compressed length: then no total.
      let total = Number(response.headers.get("Content-Length")) || 0;
      const reader = response.body.getReader();
      const parts = [];
      let received = 0;
      for (;;) {
        const {done, value} = await reader.read();
        if (done) {
          break;
        }
        parts.push(value);
        received += value.length;
        total = received > total ? 0 : total;
        const kb = Math.round(received / 1024);
        showLoading(total ? `Downloading ${name}: ${kb} of ${Math.round(total / 1024)} KB` : `Downloading ${name}: ${kb} KB`,
                    total ? received / total : undefined);
      }
      const bytes = new Uint8Array(received);
      let at = 0;
      for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
      }
      return bytes;
    } catch (e) {
      fail(`${program} could not be downloaded (${e.message || e}). Check the connection and reload the page.`);
      return null;
    }
  }

  // Downloads and compiles the program.
  async function instantiate(imports, done) {
    const bytes = await fetchWithProgress(`${program}.wasm`);
    if (!bytes) {
      return;
    }
    showLoading(`Starting ${program}…`);
    let result;
    try {
      result = await WebAssembly.instantiate(bytes, imports);
    } catch (e) {
      fail(`${program} is damaged and cannot start (${e.message || e}). Reload the page to fetch it again.`);
      return;
    }
    done(result.instance, result.module);
  }

  // ---- Sound: the browser starts it only after a key or a click ---------
  const startAudio = () => window.gzorbSound.start(Module);
  for (const type of ["keydown", "pointerdown"]) {
    window.addEventListener(type, startAudio, {capture: true});
  }

  // ---- The picture's size, keys for the page, touch and gamepads ------------
  // The program draws the picture at the canvas's size in device pixels,
  // so that no browser scaling blurs or unevens the pixels.
  const picture = {width: 640, height: 350, generation: 1};
  function followSize(width, height) {
    if (width > 0 && height > 0 && (width !== picture.width || height !== picture.height)) {
      picture.width = width;
      picture.height = height;
      ++picture.generation;
      // A waiting program draws the new size when it next wakes.
      window.Module?.gzorbWake?.();
    }
  }
  if ("ResizeObserver" in window) {
    const observer = new ResizeObserver(([entry]) => {
      // The device-pixel box is exact where the box sits between pixels;
      // a zoom the browser only pretends (an emulated device) shows in
      // the ratio alone.
      const dpr = window.devicePixelRatio || 1;
      let width = Math.round(entry.contentRect.width * dpr);
      let height = Math.round(entry.contentRect.height * dpr);
      const box = entry.devicePixelContentBoxSize?.[0];
      if (box && Math.abs(box.inlineSize - width) <= 1 && Math.abs(box.blockSize - height) <= 1) {
        width = box.inlineSize;
        height = box.blockSize;
      }
      followSize(width, height);
    });
    try {
      observer.observe(canvas, {box: "device-pixel-content-box"});
    } catch (e) {
      observer.observe(canvas);
    }
  }

  // A page control that has the focus (reached with Tab) takes the keys
  // it acts on, so Enter presses the button rather than typing in the
  // program; Esc gives the keys back to the program.
  const isPageControl = (element) => element && element !== canvas && element !== document.body &&
    element.id !== "typing" && element.matches("button, select, a, input");
  window.addEventListener("keydown", (event) => {
    if (!event.isTrusted || !isPageControl(document.activeElement) || event.key === "Tab") {
      return;
    }
    event.stopImmediatePropagation();
    if (event.key === "Escape") {
      document.activeElement.blur();
      canvas.focus();
    }
  }, {capture: true});
  window.addEventListener("keyup", (event) => {
    if (event.isTrusted && isPageControl(document.activeElement) && event.key !== "Tab") {
      event.stopImmediatePropagation();
    }
  }, {capture: true});

  const pad = document.getElementById("pad");
  const padToggle = document.getElementById("padToggle");
  window.gzorbControls.buildPad(pad, program, canvas);
  window.gzorbControls.watchGamepads(say);
  // The keys show by themselves where the main pointer is a finger (or
  // with ?touch), and follow it should that change, until the player shows
  // or hides them: only the player's choice is kept, so a laptop with a
  // touch screen is not held to the keys one visit showed.
  const fingerFirst = matchMedia("(pointer: coarse)");
  function showPad(shown) {
    pad.hidden = !shown;
    padToggle.textContent = shown ? "Hide keys" : "Keys";
    padToggle.setAttribute("aria-pressed", String(shown));
  }
  let padChoice = null;
  try {
    padChoice = localStorage.getItem("gzorb-pad");
  } catch (e) {
    padChoice = null;
  }
  const showByItself = () => showPad(padChoice ? padChoice === "shown" : params.has("touch") || fingerFirst.matches);
  showByItself();
  fingerFirst.addEventListener?.("change", showByItself);
  padToggle.addEventListener("click", () => {
    showPad(pad.hidden);
    padChoice = pad.hidden ? "hidden" : "shown";
    try {
      localStorage.setItem("gzorb-pad", padChoice);
    } catch (e) {
      // Storage refused: the choice lasts for this visit.
    }
    padToggle.blur();
    canvas.focus();
  });

  // ---- What the program asks of the page ----------------------------------
  // The picture and the on-screen keys go fullscreen together: a touch
  // player has no other keys. (Safari before 16.4 spells it its own way; a
  // browser with neither gets no button for it.)
  const play = document.getElementById("play");
  const enterFullscreen = play.requestFullscreen ?? play.webkitRequestFullscreen;
  const exitFullscreen = document.exitFullscreen ?? document.webkitExitFullscreen;
  document.getElementById("fullscreen").hidden = !enterFullscreen;
  function toggleFullscreen() {
    const shown = document.fullscreenElement ?? document.webkitFullscreenElement;
    const asked = shown ? exitFullscreen?.call(document) : enterFullscreen?.call(play);
    asked?.catch?.(() => {});
    canvas.focus();
  }

  function plainButton(id, action) {
    const button = document.getElementById(id);
    button.addEventListener("click", (event) => {
      action(event);
      // Keys belong to the program, not to the button just clicked.
      button.blur();
      canvas.focus();
    });
  }

  plainButton("fullscreen", toggleFullscreen);
  document.getElementById("keyMap").addEventListener("click", () => keyMap.open());
  const importFile = document.getElementById("importFile");
  plainButton("import", () => importFile.click());
  importFile.addEventListener("change", () => canvas.focus());
  plainButton("export", () => transfer.exportChosen());
  plainButton("exportAll", () => transfer.exportAll());
  document.getElementById("restart").addEventListener("click", () => location.reload());

  const programArguments = params.has("mute") ? ["--mute"] : [];
  if (params.has("filter")) {
    programArguments.push("--filter", params.get("filter"));
  }
  programArguments.push(...replays.arguments);

  window.Module = {
    canvas,
    arguments: programArguments,
    instantiateWasm(imports, done) {
      instantiate(imports, done);
      return {};
    },
    onAbort(what) {
      fail(`${program} stopped with an error (${what}). Reload the page to start again.`);
    },
    print: (text) => {
      lastSaid = text;
      console.log(`${program}: ${text}`);
    },
    printErr: (text) => {
      console.warn(`${program}: ${text}`);
      const said = replays.plain(text.replace(/^gzorb: /, ""));
      if (watching && document.body.dataset.program !== "running") {
        // Refused before it started: the program ends without a window.
        fail(`This replay cannot be watched: ${said}`);
      }
      lastSaid = said;
    },
    gzorbPicture: picture,
    gzorbTyping: (on) => window.gzorbControls.typing(on),
    preRun: [() => {
      // Both programs work in the same folder, kept in the browser's storage.
      const onChange = () => transfer.refreshExportList();
      const storage = GzorbStorage.attach(Module, {
        directory: DIRECTORY, say, onChange, fit: GzorbTransfer.fitStored, sayCut: GzorbTransfer.sayCut,
      });
      const kept = GzorbStorage.attachReplays(Module, {directory: REPLAYS, onChange});
      replays.prepare(Module);
      replays.attach({FS: Module.FS});
      // A refused change is taken back, so the folder shows what is stored.
      const persisted = (stored, restore) => () => stored.persist().then((error) => {
        if (error) {
          restore();
        }
        return !error;
      });
      transfer.attach({
        FS: Module.FS, directory: DIRECTORY, onChange,
        persist: persisted(Module.gzorbStorage, () => storage.restore()),
        replays: {directory: REPLAYS, persist: persisted(Module.gzorbReplayStorage, () => kept.restore())},
      });
    }],
    pageCommand(command, argument, shot) {
      if (command === "fullscreen") {
        toggleFullscreen();
      } else if (command === "screenshot") {
        shot.toBlob((blob) => {
          if (blob) {
            GzorbTransfer.download(argument, blob);
            say(`Screenshot ${argument}`);
          }
        }, "image/png");
      }
    },
    programStarted() {
      // The site is kept for offline use once the program runs, so that
      // keeping it does not slow the first download.
      try {
        if ("serviceWorker" in navigator && location.protocol !== "file:") {
          navigator.serviceWorker.register("sw.js").catch(() => {});
        }
      } catch (e) {
        // A sandboxed frame may not even look: the site then needs the network.
      }
      loading.hidden = true;
      document.body.dataset.program = "running";
      canvas.focus();
      transfer.ready();
      keyMap.started();
      if (watching) {
        say("A replay: P pauses, 1 to 4 set the speed (1x to 8x), Esc leaves");
      }
    },
    programEnded() {
      if (failed) {
        return;
      }
      document.body.dataset.program = "ended";
      window.gzorbSound.stop();
      const restart = document.getElementById("restart");
      document.getElementById("overlayText").textContent = !watching ? `${program} has ended.`
        : /^score /.test(lastSaid) ? `The replay has ended: ${lastSaid}.` : lastSaid ? `The replay has ended: ${lastSaid}` : "The replay has ended.";
      if (watching) {
        restart.textContent = "Watch again";
        document.getElementById("playInstead").hidden = false;
      }
      document.getElementById("overlay").hidden = false;
      restart.focus();
    },
  };

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail(`This browser cannot run ${program}: it has no WebAssembly. A current Firefox, Chrome, Edge or Safari can.`);
    return;
  }
  showLoading(`Downloading ${program}…`);
  fetchWithProgress(`${program}.js`).then((code) => {
    if (code) {
      const script = document.createElement("script");
      script.textContent = new TextDecoder().decode(code);
      document.body.appendChild(script);
    }
  });
})();
