// Keys for players without a keyboard: on-screen buttons for a touch
// screen and the browser's gamepads. Both type on the programs' keyboard by
// handing the page the key events a keyboard would, so the programs cannot
// tell them from keys.
"use strict";

window.gzorbControls = (() => {
  // The programs' own key tables (key-tables.js, made at build time): the
  // browser event of each PC key, the game controllers' buttons, the stick's
  // travel and the PC keyboard's typematic (half a second, then 10.9 a
  // second).
  const {
    keys: KEYS, padButtons: PAD_BUTTONS, padDirections: PAD_DIRECTIONS, stickPress: STICK_PRESS,
    stickRelease: STICK_RELEASE, repeatDelayMs: REPEAT_DELAY, repeatIntervalMs: REPEAT_INTERVAL,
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

  function send(type, key, repeat = false) {
    window.dispatchEvent(new KeyboardEvent(type, {key: key.key, code: key.code, repeat, bubbles: true, cancelable: true}));
  }

  function tap(name) {
    const key = keyOf(name);
    send("keydown", key);
    send("keyup", key);
  }

  // Held keys; the directions repeat, the one pressed last only, as on the
  // PC.
  class Repeater {
    constructor() {
      this.held = new Set();
      this.timer = 0;
      this.last = null;
    }
    press(name, repeats = true) {
      if (this.held.has(name)) {
        return;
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
    window.addEventListener("blur", () => repeater.releaseAll());
    typing.addEventListener("blur", () => canvas.focus({preventScroll: true}));
  }

  // ---- Gamepads --------------------------------------------------------------
  // The browser's standard mapping, from the table the desktop maps SDL's
  // buttons by: each button is one key; the d-pad and the left stick are the
  // held arrows.

  // Pads the browser gives without its standard mapping are not read: their
  // buttons mean nothing known. `say` tells the player of one.
  function watchGamepads(say) {
    if (!navigator.getGamepads) {
      return;
    }
    const repeater = new Repeater();
    const buttonsHeld = new Set();
    const stick = {Up: false, Down: false, Left: false, Right: false};
    const follow = (name, travel) => {
      stick[name] = stick[name] ? travel > STICK_RELEASE : travel > STICK_PRESS;
    };
    const usablePads = () => [...navigator.getGamepads()]
      .filter((pad) => pad && pad.connected !== false && pad.mapping === "standard");
    let polling = false;
    function poll() {
      const pads = usablePads();
      const directions = new Set();
      const buttons = new Set();
      for (const pad of pads) {
        pad.buttons.forEach((b, i) => {
          const pressed = typeof b === "object" ? b.pressed : b > 0.5;
          if (!pressed) {
            return;
          }
          if (PAD_DIRECTIONS[i]) {
            directions.add(PAD_DIRECTIONS[i]);
          } else if (PAD_BUTTONS[i]) {
            buttons.add(`${pad.index}:${i}`);
          }
        });
        const [x = 0, y = 0] = pad.axes;
        follow("Left", -x);
        follow("Right", x);
        follow("Up", -y);
        follow("Down", y);
      }
      for (const name of Object.keys(stick)) {
        if (stick[name] && pads.length) {
          directions.add(name);
        }
      }
      for (const name of Object.keys(stick)) {
        if (directions.has(name)) {
          repeater.press(name);
        } else {
          repeater.release(name);
        }
      }
      for (const id of buttons) {
        if (!buttonsHeld.has(id)) {
          send("keydown", keyOf(PAD_BUTTONS[id.split(":")[1]]));
        }
      }
      for (const id of buttonsHeld) {
        if (!buttons.has(id)) {
          send("keyup", keyOf(PAD_BUTTONS[id.split(":")[1]]));
        }
      }
      buttonsHeld.clear();
      buttons.forEach((id) => buttonsHeld.add(id));
      if (pads.length === 0) {
        polling = false;
        return;
      }
      requestAnimationFrame(poll);
    }
    // Pads are read at display frames while one is there; without one a
    // look twice a second costs nothing and finds a pad the browser did
    // not announce.
    const start = () => {
      if (!polling && !document.hidden && usablePads().length > 0) {
        polling = true;
        requestAnimationFrame(poll);
      }
    };
    window.addEventListener("gamepadconnected", (event) => {
      if (event.gamepad.mapping !== "standard") {
        say(`Gamepad ${event.gamepad.id} is not used: the browser knows no standard layout for it`, true);
      }
      start();
    });
    setInterval(start, 500);
    window.addEventListener("blur", () => repeater.releaseAll());
  }

  let typeWithDevice = () => {};

  return {buildPad, watchGamepads, tap, typing: (on) => typeWithDevice(on)};
})();
