// The Key map dialog: which key or gamepad button types each key the
// program reads, chosen by pressing it. The program does the choosing, the
// checking and the writing (Module.gzorbKeyMap), as its window's key setup
// does, and keeps the map as GZKEYS.TXT among the other files, so Export
// all and Import carry it; a map saved here is in force at once.
"use strict";

const GzorbKeyMap = (() => {
  function setUp({program, say, canvas}) {
    const dialog = document.getElementById("keyMapDialog");
    const rows = document.getElementById("keyMapRows");
    const note = document.getElementById("keyMapNote");
    const calls = () => window.Module?.gzorbKeyMap;
    // The key whose input is being learned, and its row's button.
    let listening = null;

    document.getElementById("keyMapTitle").textContent = `Keys for ${program}`;

    function tell(text, isError = false) {
      note.textContent = text;
      note.className = isError ? "error" : "";
    }

    function show() {
      const lines = calls().rows().split("\n").filter(Boolean);
      rows.replaceChildren(...lines.map((line) => {
        const [key, what, inputs] = line.split("\t");
        const row = document.createElement("tr");
        row.dataset.key = key;
        const cells = [key, what, inputs || "(none)"].map((text) => {
          const cell = document.createElement("td");
          cell.textContent = text;
          return cell;
        });
        const change = document.createElement("button");
        change.type = "button";
        change.className = "change";
        change.textContent = listening === key ? "Press…" : "Change";
        change.addEventListener("click", () => listen(listening === key ? null : key));
        const reset = document.createElement("button");
        reset.type = "button";
        reset.className = "reset";
        reset.textContent = "Usual";
        reset.title = `${key} as it was made`;
        reset.addEventListener("click", () => {
          calls().reset(key);
          listen(null);
        });
        const buttons = document.createElement("td");
        buttons.append(change, reset);
        row.append(...cells, buttons);
        row.classList.toggle("listening", listening === key);
        return row;
      }));
    }

    function listen(key) {
      listening = key;
      window.gzorbControls.learnPadInputs(key ? (name) => learned(name) : () => {});
      if (key) {
        tell(`Press the key or gamepad button for ${key}, or click Press… to stop.`);
      }
      show();
      rows.querySelector(`tr[data-key="${key ?? ""}"] .change`)?.focus();
    }

    function learned(input) {
      if (!listening) {
        return;
      }
      const [ok, text] = calls().choose(input, listening).split("\t");
      if (ok === "1") {
        tell(text || `${input} types ${listening}.`);
        listen(null);
      } else {
        tell(text, true);
      }
    }

    // Keys go to the dialog, never to the program, while it is open; a key
    // pressed while one is being learned is that key (Escape, Tab and
    // Enter too).
    const keys = (event) => {
      if (!dialog.open) {
        return;
      }
      if (listening && event.isTrusted) {
        event.preventDefault();
        if (event.type === "keydown" && !event.repeat) {
          learned(event.code);
        }
      }
      event.stopImmediatePropagation();
    };
    window.addEventListener("keydown", keys, {capture: true});
    window.addEventListener("keyup", keys, {capture: true});

    function open() {
      if (!calls()) {
        say(`The key map can be changed once ${program} has started`, true);
        return;
      }
      const refused = calls().open();
      listening = null;
      tell(refused ? `GZKEYS.TXT is refused (${refused}): the usual keys are in use, and saving replaces it.`
                   : "Change a key, then Save. Keys not changed stay as they are.", Boolean(refused));
      show();
      window.gzorbControls.learnPadInputs(() => {});
      dialog.showModal();
    }

    dialog.addEventListener("close", () => {
      listening = null;
      window.gzorbControls.learnPadInputs(null);
      if (dialog.returnValue === "save") {
        const refused = calls().save();
        if (refused) {
          say(`Key map ${refused}`, true);
        } else {
          // The write went to the browser's storage unwaited; its answer
          // shows here.
          window.Module.gzorbStorage.persist().then((error) => {
            if (!error) {
              say("Key map saved: the keys are in use now");
            }
          });
        }
      }
      canvas.focus();
    });
    document.getElementById("keyMapUsual").addEventListener("click", () => {
      calls().reset("");
      listen(null);
      tell("Every key as it was made; Save keeps that.");
    });

    return {
      open,
      // The program has started: a refused file is told of.
      started() {
        const refused = calls()?.reload();
        if (refused) {
          say(`${refused[0].toUpperCase()}${refused.slice(1)}: the usual keys are used`, true);
        }
      },
      // Another GZKEYS.TXT came in (an import): in force at once.
      fileChanged() {
        return calls()?.reload() ?? "";
      },
    };
  }

  return {setUp};
})();
