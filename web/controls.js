// Keys for players without a keyboard: on-screen buttons for a touch
// screen and the browser's gamepads. Both type on the programs' keyboard by
// handing the page the key events a keyboard would, so the programs cannot
// tell them from keys.
"use strict";

window.gzorbControls = (() => {
  // The programs' own key tables (key-tables.js, made at build time): the
  // browser event of each PC key, the standard controller layout, the
  // stick's travel and the PC keyboard's typematic (half a second, then 10.9
  // a second).
  const {
    keys: KEYS, padControls: PAD_CONTROLS, stickPress: STICK_PRESS, stickRelease: STICK_RELEASE,
    repeatDelayMs: REPEAT_DELAY, repeatIntervalMs: REPEAT_INTERVAL,
  } = window.gzorbKeyTables;

  // The key event a character would come with: letters as typed with
  // Shift, so the programs see capitals as from a gamepad's Y.
  function keyOf(name) {
    if (KEYS[name]) {
      return KEYS[name];
    }
    if (/^[A-Za-z]$/.test(name)) {
      return {key: name, code: `Key${name.toUpperCase()}`};
    }
    if (/^[0-9]$/.test(name)) {
      return {key: name, code: `Digit${name}`};
    }
    return {key: name, code: ""};
  }

  // The program tells these from a keyboard's keys only in that no key map
  // applies to them: they type PC keys.
  function send(type, key, repeat = false) {
    window.gzorbDeviceKey = true;
    try {
      window.dispatchEvent(new KeyboardEvent(type, {key: key.key, code: key.code, repeat, bubbles: true, cancelable: true}));
    } finally {
      window.gzorbDeviceKey = false;
    }
  }

  function tap(name) {
    const key = keyOf(name);
    send("keydown", key);
    send("keyup", key);
  }

  // Held keys; the directions repeat, the one pressed last only, as on the
  // PC.
  // What it holds it lets go of when the window loses focus. The blur is
  // heard only while something is held: a closing tab loses focus first,
  // and Firefox ends whatever script the closing tab runs.
  class Repeater {
    constructor() {
      this.held = new Set();
      this.timer = 0;
      this.last = null;
      this.onBlur = () => this.releaseAll();
    }
    press(name, repeats = true) {
      if (this.held.has(name)) {
        return;
      }
      if (this.held.size === 0) {
        window.addEventListener("blur", this.onBlur);
      }
      this.held.add(name);
      send("keydown", keyOf(name));
      if (!repeats) {
        return;
      }
      this.last = name;
      clearTimeout(this.timer);
      const again = (delay) => {
        this.timer = setTimeout(() => {
          if (this.last === name && this.held.has(name)) {
            send("keydown", keyOf(name), true);
            again(REPEAT_INTERVAL);
          }
        }, delay);
      };
      again(REPEAT_DELAY);
    }
    release(name) {
      if (!this.held.delete(name)) {
        return;
      }
      if (this.held.size === 0) {
        window.removeEventListener("blur", this.onBlur);
      }
      send("keyup", keyOf(name));
      if (this.last === name) {
        clearTimeout(this.timer);
        this.last = null;
      }
    }
    releaseAll() {
      for (const name of [...this.held]) {
        this.release(name);
      }
    }
  }

  // ---- On-screen buttons ---------------------------------------------------
  // The game's and the designer's keys, in groups a player's two thumbs
  // reach: the arrows for one, the turns for the other; the rest of a
  // program's letter keys are in a compact block behind "More".
  const MOVE = [["Up", "▲"], ["Left", "◀"], ["Down", "▼"], ["Right", "▶"]];
  const TURN = [["Comma", "↺"], ["Period", "↻"]];
  const ANSWER = [["Enter", "Enter"], ["Escape", "Esc"], ["Space", "Space"], ["Y", "Y"], ["N", "N"], ["P", "P"],
                  ["Backspace", "⌫"]];
  const MORE = {
    gzorb: ["S", "R", "Q", "C"],
    gzorbd: ["Q", "A", "F", "B", "C", "S", "F1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"],
  };

  // A key pressed by every finger (or mouse button, or pen) of its own,
  // from its press to its release: a second finger's tap on another key
  // while the first holds an arrow is a key of its own, which a click
  // would not be (a browser makes clicks of one finger only). Each press
  // is one key; a key held by two fingers is let go with the last.
  function button(name, label, repeats, repeater) {
    const element = document.createElement("button");
    element.type = "button";
    element.textContent = label;
    element.dataset.key = name;
    element.title = name;
    if (repeats) {
      element.classList.add("held");
    }
    const pointers = new Set();
    element.addEventListener("pointerdown", (event) => {
      // No focus taken from the game, no mouse events made up after.
      event.preventDefault();
      if (event.button !== 0 || pointers.has(event.pointerId)) {
        return;
      }
      pointers.add(event.pointerId);
      element.setPointerCapture?.(event.pointerId);
      if (pointers.size === 1) {
        repeater.press(name, repeats);
      } else {
        send("keydown", keyOf(name));
      }
    });
    const lift = (event) => {
      if (pointers.delete(event.pointerId) && pointers.size === 0) {
        repeater.release(name);
      }
    };
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
      element.addEventListener(type, lift);
    }
    // Tab and Enter reach the button too; a pointer's click is its press.
    element.addEventListener("click", (event) => {
      if (event.detail === 0) {
        tap(name);
      }
    });
    return element;
  }

  function buildPad(pad, program, canvas) {
    const repeater = new Repeater();
    const place = (where, keys, repeats, before = null) => {
      for (const [name, label] of keys) {
        where.insertBefore(button(name, label ?? name, repeats, repeater), before);
      }
    };
    place(pad.querySelector("#padMove"), MOVE, true);
    place(pad.querySelector("#padTurn"), TURN, false);
    const keys = pad.querySelector("#padKeys");
    place(keys, ANSWER, false, keys.firstChild);
    const more = pad.querySelector("#padMore");
    place(more, MORE[program].map((name) => [name]), false);
    const typing = pad.querySelector("#typing");
    window.gzorbTyping.attach(typing, tap);
    pad.querySelector("#padType").addEventListener("click", () => typing.focus());
    // The program reads typed text (a name) or stops: with the on-screen
    // keys shown, the device's keyboard comes up, where the browser lets a
    // page bring it up without a tap, and goes away; ⌨ Type brings it back.
    typeWithDevice = (on) => {
      if (on && !pad.hidden) {
        typing.focus({preventScroll: true});
      } else if (!on && document.activeElement === typing) {
        typing.blur();
      }
    };
    pad.querySelector("#padMoreToggle").addEventListener("click", () => {
      more.hidden = !more.hidden;
    });
    typing.addEventListener("blur", () => canvas.focus({preventScroll: true}));
  }

  // ---- Gamepads --------------------------------------------------------------
  // Each input is one key: the standard layout's from the table the desktop
  // maps SDL's controllers by, and whatever the program's key map binds
  // (`usePadMap`, which the program calls with the map in force), also the
  // buttons and axes of a pad without that layout. Inputs that stand for
  // arrows are the held, repeating directions.

  // The map's bindings of controller inputs, input name -> PC key.
  let padMap = new Map();
  const usesStandard = (pad) => pad.mapping === "standard";
  const keyOfInput = (name) => {
    if (padMap.has(name)) {
      return padMap.get(name);
    }
    return PAD_CONTROLS.find((control) => `Pad${control.name}` === name)?.key ?? "";
  };
  const isArrow = (key) => key === "Up" || key === "Down" || key === "Left" || key === "Right";
  // Set while the Key map dialog learns an input: pads then type nothing
  // and each input pressed is told to it instead.
  let learner = null;

  // `say` tells the player of a pad without the standard layout.
  function watchGamepads(say) {
    if (!navigator.getGamepads) {
      return;
    }
    const repeater = new Repeater();
    const buttonsHeld = new Map();
    // Per pad: the inputs held at the last look, and where its axes rest.
    const pads = new Map();
    const pressed = (b) => (typeof b === "object" ? b.pressed : b > 0.5);
    // An axis's half holds its input far enough out, and once held until
    // well back towards the middle.
    const follows = (held, travel) => (held ? travel > STICK_RELEASE : travel > STICK_PRESS);
    function inputsOf(pad, before) {
      const held = new Set();
      const axis = (name, travel) => {
        if (follows(before.has(name), travel)) {
          held.add(name);
        }
      };
      if (usesStandard(pad)) {
        for (const control of PAD_CONTROLS) {
          const name = `Pad${control.name}`;
          if (control.button >= 0) {
            if (pad.buttons[control.button] && pressed(pad.buttons[control.button])) {
              held.add(name);
            }
          } else {
            axis(name, control.sign * (pad.axes[control.axis] ?? 0));
          }
        }
        return held;
      }
      const rest = pads.get(pad.index).rest;
      pad.buttons.forEach((b, i) => {
        if (pressed(b)) {
          held.add(`JoyButton${i}`);
        }
      });
      pad.axes.forEach((value, i) => {
        // A trigger read as an axis rests at one end.
        rest[i] ??= value;
        axis(`JoyAxis${i}-`, rest[i] - value);
        axis(`JoyAxis${i}+`, value - rest[i]);
      });
      return held;
    }
    const connectedPads = () => [...navigator.getGamepads()].filter((pad) => pad && pad.connected !== false);
    const usable = (pad) => usesStandard(pad) || [...padMap.keys()].some((name) => name.startsWith("Joy"));
    let polling = false;
    function poll() {
      const present = connectedPads();
      const directions = new Set();
      const buttons = new Map();
      for (const pad of present) {
        if (!pads.has(pad.index)) {
          pads.set(pad.index, {held: new Set(), rest: []});
        }
        const state = pads.get(pad.index);
        const held = inputsOf(pad, state.held);
        for (const name of held) {
          if (!state.held.has(name) && learner) {
            learner(name);
          }
        }
        state.held = held;
        if (learner || !usable(pad)) {
          continue;
        }
        for (const name of held) {
          const key = keyOfInput(name);
          if (isArrow(key)) {
            directions.add(key);
          } else if (key) {
            buttons.set(`${pad.index}:${name}`, key);
          }
        }
      }
      for (const name of ["Up", "Down", "Left", "Right"]) {
        if (directions.has(name)) {
          repeater.press(name);
        } else {
          repeater.release(name);
        }
      }
      for (const [id, key] of buttons) {
        if (!buttonsHeld.has(id)) {
          send("keydown", keyOf(key));
        }
      }
      for (const [id, key] of buttonsHeld) {
        if (!buttons.has(id)) {
          send("keyup", keyOf(key));
        }
      }
      buttonsHeld.clear();
      buttons.forEach((key, id) => buttonsHeld.set(id, key));
      if (present.length === 0) {
        polling = false;
        return;
      }
      requestAnimationFrame(poll);
    }
    // Pads are read at display frames while one is there; without one a
    // look twice a second costs nothing and finds a pad the browser did
    // not announce.
    const start = () => {
      if (!polling && !document.hidden && connectedPads().length > 0) {
        polling = true;
        requestAnimationFrame(poll);
      }
    };
    window.addEventListener("gamepadconnected", (event) => {
      if (!usesStandard(event.gamepad)) {
        say(usable(event.gamepad)
          ? `Gamepad ${event.gamepad.id} has no standard layout: it types the keys the key map binds its buttons to`
          : `Gamepad ${event.gamepad.id} is not used until its buttons are mapped (Key map): the browser knows no standard layout for it`);
      }
      start();
    });
    setInterval(start, 500);
    letGoOfPads = () => {
      repeater.releaseAll();
      for (const key of buttonsHeld.values()) {
        send("keyup", keyOf(key));
      }
      buttonsHeld.clear();
    };
  }
  let letGoOfPads = () => {};

  // The program's key map's bindings of controller inputs, as lines of
  // "INPUT<tab>KEY". What the pads hold is let go of first.
  function usePadMap(text) {
    letGoOfPads();
    padMap = new Map(text.split("\n").filter((line) => line.includes("\t")).map((line) => line.split("\t")));
  }

  // While `callback` is set, every controller input pressed is handed to
  // it by name and the pads type nothing.
  function learnPadInputs(callback) {
    if (callback) {
      letGoOfPads();
    }
    learner = callback;
  }

  let typeWithDevice = () => {};

  return {buildPad, watchGamepads, usePadMap, learnPadInputs, tap, typing: (on) => typeWithDevice(on)};
})();
