// The page's side of the browser backend: what the host asks of the page's
// script (page.js, storage.js), each a call into JavaScript. Those that
// wait hand the browser its turn (Asyncify) and carry on where they were.
#pragma once

#include <string>

namespace gz::page {

// A turn for the browser that ends at once: pending input, drawing and
// sound run, then the program goes on.
void yield();
// A waiting program's turn: ends after `milliseconds`, or at once when
// wake() is called (a key came), so the key is read without waiting out
// the turn.
void idleSleep(double milliseconds);
void wake();
void sleep(double milliseconds);
// Whether the page is out of sight (a tab in the background, a minimised
// window); a hidden page wakes the program when it shows again. Read
// after each turn: only in a turn can it change.
bool hidden();
// The window's blur calls gzorb_blur while `on`.
void watchBlur(bool on);

// The page's wanted picture size in device pixels, into out[0] and out[1];
// returns a number that changes whenever the size does (0: none yet).
int pictureSize(int* out);
// Puts the rectangles `rects` (x, y, width, height each) of an RGBA picture
// on the canvas; only those reach the screen.
void present(const void* rgba, int width, int height, const int* rects, int rectCount);
// Hands the page a 640x350 RGBA picture of the visible page to save.
void screenshot(const void* rgba, int width, int height, const char* name);
// A command of the page's own ("fullscreen").
void command(const char* command, const char* argument);

// The folders the page keeps in the browser's storage: the programs' own
// (the working directory) and, apart from it, the game's replays.
enum class Kept { Programs = 0, Replays = 1 };
// The folder of the replays, as the page named it; "" when it keeps none
// apart.
std::string replayFolder();

// Passes a folder's changes on to the browser's storage and waits for its
// answer, which comes within seconds whatever the browser does; true when
// stored. A failure of the programs' folder is also shown on the page.
bool persist(Kept folder = Kept::Programs);
// The same from inside one of the page's events (the key map dialog's
// save): nothing may wait there, so the changes are sent and the page shows
// the answer when it comes.
bool persistUnwaited(Kept folder = Kept::Programs);
// Holds the folder against the other tabs for a read, merge and write
// (Files::hold); true when held.
bool hold(int waitMs);
void letGo();
void restore(Kept folder = Kept::Programs);

// Whether the key event being handled comes from one of the page's own
// devices (its on-screen keys, the browser's controllers), which type PC
// keys.
bool deviceKey();
// The controllers' bindings of the key map in force, for the page's script
// (see padMapText).
void padMap(const char* text);

// The program starts or stops reading typed text.
void typing(bool on);
void programStarted();
void programEnded();

}  // namespace gz::page
