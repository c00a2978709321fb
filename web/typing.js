// The text box that brings up a device's keyboard: what is typed there
// reaches the program as keys, each character once, whatever way the
// keyboard types it. Phone keyboards mostly compose (the word so far is
// replaced as each letter comes, then committed), some insert text, some
// send key events as well; a real keyboard's keys reach the program on
// their own.
"use strict";

window.gzorbTyping = (() => {
  // The box is compared with what the program was given from it: letters
  // added are typed, letters taken away are Backspaces, a word the keyboard
  // corrected is both. The box is emptied once no word is being composed,
  // so no old text is kept to compare with.
  function attach(box, tap) {
    let given = [];
    let composing = false;
    // A character a real key press gave the program just now: the same
    // character arriving in the box is that key's, not a new one.
    let keyboardGave = "";
    window.addEventListener("keydown", (event) => {
      keyboardGave = event.isTrusted && !event.isComposing && [...event.key].length === 1 ? event.key : "";
    }, {capture: true});

    function follow() {
      const now = [...box.value];
      let same = 0;
      while (same < given.length && same < now.length && given[same] === now[same]) {
        ++same;
      }
      for (let i = given.length; i > same; --i) {
        tap("Backspace");
      }
      for (const character of now.slice(same)) {
        if (character === keyboardGave) {
          keyboardGave = "";
        } else {
          tap(character);
        }
      }
      given = now;
      if (!composing && box.value !== "") {
        box.value = "";
        given = [];
      }
    }

    box.addEventListener("compositionstart", () => {
      composing = true;
    });
    box.addEventListener("compositionend", () => {
      composing = false;
      follow();
    });
    box.addEventListener("input", follow);
    box.addEventListener("blur", () => {
      composing = false;
      box.value = "";
      given = [];
    });
  }

  return {attach};
})();
