// The page around the two programs: picks the program from the address,
// keeps its files in the browser's storage, gives it sound once the browser
// allows it, and offers fullscreen, file import and export.
"use strict";

(() => {
  const DIRECTORY = "/gzorb";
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

  // ---- Sound: the browser starts it only after a key or a click ---------
  let audio = null;
  function startAudio() {
    const wanted = Module.gzorbAudio;
    if (!wanted || audio) {
      return;
    }
    let context;
    try {
      context = new AudioContext({sampleRate: wanted.sampleRate});
    } catch (e) {
      return;
    }
    const node = context.createScriptProcessor(wanted.blockSamples, 0, 1);
    const bytes = wanted.blockSamples * 2;
    const buffer = Module._malloc(bytes);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      if (!Module.gzorbAudio) {
        out.fill(0);
        return;
      }
      Module._gzorb_speaker_render(wanted.speaker, buffer, out.length);
      const samples = new Int16Array(Module.HEAPU8.buffer, buffer, out.length);
      let peak = 0;
      for (let i = 0; i < out.length; ++i) {
        out[i] = samples[i] / 32768;
        peak = Math.max(peak, Math.abs(samples[i]));
      }
      // Blocks that held sound, for anyone checking that sound comes out.
      if (peak > 0) {
        Module.gzorbSoundBlocks = (Module.gzorbSoundBlocks || 0) + 1;
      }
    };
    node.connect(context.destination);
    audio = {context, node, buffer, speaker: wanted.speaker};
    const report = () => {
      if (Module.gzorbAudio === wanted) {
        Module._gzorb_speaker_state(wanted.speaker, context.state === "running" ? 1 : 0, wanted.blockSamples);
      }
    };
    context.onstatechange = report;
    context.resume().then(report, () => {});
  }
  for (const type of ["keydown", "pointerdown"]) {
    window.addEventListener(type, startAudio, {capture: true});
  }

  // ---- What the program asks of the page ----------------------------------
  function toggleFullscreen() {
    const frame = document.getElementById("frame");
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      frame.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }

  function download(name, blob) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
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
  const importFile = document.getElementById("importFile");
  plainButton("import", () => importFile.click());
  importFile.addEventListener("change", () => canvas.focus());
  let transfer = null;
  plainButton("export", () => transfer && transfer.exportChosen());
  plainButton("exportAll", () => transfer && transfer.exportAll());
  document.getElementById("restart").addEventListener("click", () => location.reload());

  window.Module = {
    canvas,
    arguments: params.has("mute") ? ["--mute"] : [],
    print: (text) => console.log(`${program}: ${text}`),
    printErr: (text) => console.warn(`${program}: ${text}`),
    preRun: [() => {
      // Both programs work in the same folder, kept in the browser's storage.
      const onChange = () => transfer && transfer.refreshExportList();
      const storage = GzorbStorage.attach(Module, {directory: DIRECTORY, say, onChange});
      transfer = GzorbTransfer.setUp({
        FS: Module.FS, directory: DIRECTORY, say, onChange,
        persist: () => Module.gzorbStorage.persist().then((error) => {
          if (error) {
            storage.restore();
          }
          return !error;
        }),
      });
    }],
    pageCommand(command, argument) {
      if (command === "fullscreen") {
        toggleFullscreen();
      } else if (command === "screenshot") {
        canvas.toBlob((blob) => {
          if (blob) {
            download(argument, blob);
            say(`Screenshot ${argument}`);
          }
        }, "image/png");
      }
    },
    programStarted() {
      document.body.dataset.program = "running";
      canvas.focus();
      transfer.refreshExportList();
    },
    programEnded() {
      document.body.dataset.program = "ended";
      if (audio) {
        audio.node.disconnect();
        audio.context.close();
        audio = null;
      }
      document.getElementById("overlayText").textContent = `${program} has ended.`;
      document.getElementById("overlay").hidden = false;
      document.getElementById("restart").focus();
    },
  };

  const script = document.createElement("script");
  script.src = `${program}.js`;
  document.body.appendChild(script);

  try {
    if ("serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("sw.js").catch(() => {});
    }
  } catch (e) {
    // A sandboxed frame may not even look: the site then needs the network.
  }
})();
