#include "platform/web/web_page.h"

#include <emscripten.h>

// The bodies are JavaScript.
// clang-format off
// A turn for the browser that ends at once: a message to the page's own
// window, so pending input, drawing and sound run, then the program goes
// on. Not a new MessageChannel a turn: WebKit keeps every channel's ports
// in its network process, and each port left open makes every message any
// port of the page gets (the sound node's) cost one more round trip there,
// so a game grew dearer by the minute.
EM_ASYNC_JS(void, gzYield, (), {
    if (!Module.gzorbTurns) {
        const turns = {waiting: [], token: "gzorb-turn-" + Math.random()};
        window.addEventListener("message", (event) => {
            if (event.source === window && event.data === turns.token) {
                event.stopImmediatePropagation();
                turns.waiting.shift()();
            }
        });
        Module.gzorbTurns = turns;
    }
    await new Promise(resolve => {
        Module.gzorbTurns.waiting.push(resolve);
        window.postMessage(Module.gzorbTurns.token, "*");
    });
});

// A waiting program's turn: ends after `milliseconds`, or at once when a
// key comes, so the key is read without waiting out the turn.
EM_ASYNC_JS(void, gzIdleSleep, (double milliseconds), {
    await new Promise(resolve => {
        const wake = () => {
            clearTimeout(timer);
            Module.gzorbWake = null;
            resolve();
        };
        const timer = setTimeout(wake, milliseconds);
        Module.gzorbWake = wake;
    });
});

EM_JS(void, gzWake, (), {
    if (Module.gzorbWake) {
        Module.gzorbWake();
    }
});

// Whether the page is out of sight. A hidden page is woken when it shows
// again, by a listener that is there only while it is hidden: a closing
// tab's own events (blur, pagehide, visibilitychange, unload) then run
// nothing of ours, and Firefox ends any script that runs as a tab closes.
EM_JS(int, gzHidden, (), {
    if (document.visibilityState !== "hidden") {
        return 0;
    }
    if (!Module.gzorbOnShow) {
        Module.gzorbOnShow = () => {
            Module.gzorbOnShow = null;
            if (Module.gzorbWake) {
                Module.gzorbWake();
            }
        };
        document.addEventListener("visibilitychange", Module.gzorbOnShow, {once : true});
    }
    return 1;
});

// The same for focus: the window's blur is heard only while `on` (a key is
// held), and then calls the program's gzorb_blur.
EM_JS(void, gzWatchBlur, (int on), {
    if (!Module.gzorbOnBlur) {
        Module.gzorbOnBlur = () => Module._gzorb_blur();
    }
    if (on) {
        window.addEventListener("blur", Module.gzorbOnBlur);
    } else {
        window.removeEventListener("blur", Module.gzorbOnBlur);
    }
});

EM_ASYNC_JS(void, gzSleep, (double milliseconds), {
    await new Promise(resolve => setTimeout(resolve, milliseconds));
});

// The page's wanted picture size in device pixels, into out[0] and out[1];
// returns a number that changes whenever the size does (0: none yet).
EM_JS(int, gzPictureSize, (int* out), {
    const picture = Module.gzorbPicture;
    if (!picture) {
        return 0;
    }
    HEAP32[out >> 2] = picture.width;
    HEAP32[(out >> 2) + 1] = picture.height;
    return picture.generation;
});

// Puts the rectangles `rects` (x, y, width, height each) of an RGBA picture
// on the canvas; only those reach the screen.
EM_JS(void, gzPresent, (const void* rgba, int width, int height, const int* rects, int rectCount), {
    const canvas = Module.canvas;
    if (!canvas) {
        return;
    }
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        Module.gzorbContext = null;
    }
    if (!Module.gzorbContext) {
        // Desynchronized: a changed picture goes to the screen without
        // waiting for the page's next composited frame, which costs Chromium
        // about half as much processor a picture.
        Module.gzorbContext = canvas.getContext("2d", {alpha : false, desynchronized : true});
    }
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    const image = new ImageData(pixels, width, height);
    for (let i = 0; i < rectCount; ++i) {
        const at = (rects >> 2) + 4 * i;
        Module.gzorbContext.putImageData(image, 0, 0, HEAP32[at], HEAP32[at + 1], HEAP32[at + 2], HEAP32[at + 3]);
    }
    Module.gzorbPresents = (Module.gzorbPresents || 0) + 1;
});

// Hands the page a 640x350 RGBA picture of the visible page to save.
EM_JS(void, gzScreenshot, (const void* rgba, int width, int height, const char* name), {
    const shot = document.createElement("canvas");
    shot.width = width;
    shot.height = height;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    shot.getContext("2d").putImageData(new ImageData(pixels.slice(), width, height), 0, 0);
    if (Module.pageCommand) {
        Module.pageCommand("screenshot", UTF8ToString(name), shot);
    }
});

EM_JS(void, gzPageCommand, (const char* command, const char* argument), {
    const handler = Module.pageCommand;
    if (handler) {
        handler(UTF8ToString(command), UTF8ToString(argument));
    }
});

// Passes the working directory's changes on to the browser's storage and
// waits for its answer, which comes within seconds whatever the browser
// does; 1 when stored. A failure is also shown on the page.
EM_ASYNC_JS(int, gzPersist, (int replays), {
    const storage = replays ? Module.gzorbReplayStorage : Module.gzorbStorage;
    if (!storage) {
        return 0;
    }
    const error = await storage.persist();
    return error ? 0 : 1;
});

// The same from inside one of the page's events (the key map dialog's
// save): nothing may wait there, so the changes are sent and the page shows
// the answer when it comes.
EM_JS(int, gzPersistUnwaited, (int replays), {
    const storage = replays ? Module.gzorbReplayStorage : Module.gzorbStorage;
    return storage && storage.persistUnwaited() ? 1 : 0;
});

// Holds the folder against the other tabs for a read, merge and write
// (Files::hold); 1 when held.
EM_ASYNC_JS(int, gzHold, (int waitMs), {
    if (!Module.gzorbStorage) {
        return 0;
    }
    return (await Module.gzorbStorage.hold(waitMs)) ? 1 : 0;
});

EM_JS(void, gzLetGo, (), {
    if (Module.gzorbStorage) {
        Module.gzorbStorage.letGo();
    }
});

EM_JS(void, gzRestore, (int replays), {
    const storage = replays ? Module.gzorbReplayStorage : Module.gzorbStorage;
    if (storage) {
        storage.restore();
    }
});

// Written into `out` (at most `size` bytes with the ending 0).
EM_JS(void, gzReplayFolder, (char* out, int size), {
    stringToUTF8(Module.gzorbReplayFolder || "", out, size);
});

EM_JS(void, gzTyping, (int on), {
    if (Module.gzorbTyping) {
        Module.gzorbTyping(on !== 0);
    }
});

EM_JS(int, gzDeviceKey, (), {
    return window.gzorbDeviceKey ? 1 : 0;
});

EM_JS(void, gzPadMap, (const char* text), {
    if (window.gzorbControls) {
        window.gzorbControls.usePadMap(UTF8ToString(text));
    }
});

EM_JS(void, gzProgramStarted, (), {
    if (Module.programStarted) {
        Module.programStarted();
    }
});

EM_JS(void, gzProgramEnded, (), {
    if (Module.programEnded) {
        Module.programEnded();
    }
});
// clang-format on

namespace gz::page {

void yield() { gzYield(); }
void idleSleep(double milliseconds) { gzIdleSleep(milliseconds); }
void wake() { gzWake(); }
void sleep(double milliseconds) { gzSleep(milliseconds); }
bool hidden() { return gzHidden() != 0; }
void watchBlur(bool on) { gzWatchBlur(on ? 1 : 0); }
int pictureSize(int* out) { return gzPictureSize(out); }
void present(const void* rgba, int width, int height, const int* rects, int rectCount) {
    gzPresent(rgba, width, height, rects, rectCount);
}
void screenshot(const void* rgba, int width, int height, const char* name) { gzScreenshot(rgba, width, height, name); }
void command(const char* command, const char* argument) { gzPageCommand(command, argument); }
std::string replayFolder() {
    char folder[256] = {};
    gzReplayFolder(folder, sizeof folder);
    return folder;
}
bool persist(Kept folder) { return gzPersist(static_cast<int>(folder)) != 0; }
bool persistUnwaited(Kept folder) { return gzPersistUnwaited(static_cast<int>(folder)) != 0; }
bool hold(int waitMs) { return gzHold(waitMs) != 0; }
void letGo() { gzLetGo(); }
void restore(Kept folder) { gzRestore(static_cast<int>(folder)); }
bool deviceKey() { return gzDeviceKey() != 0; }
void padMap(const char* text) { gzPadMap(text); }
void typing(bool on) { gzTyping(on ? 1 : 0); }
void programStarted() { gzProgramStarted(); }
void programEnded() { gzProgramEnded(); }

}  // namespace gz::page
