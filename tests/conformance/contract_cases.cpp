/*
 * Holds one set of checks on how a platform must behave, so that hosts as different as a scripted
 * one, a window and a browser can be held to the same rules. A case makes things happen through
 * the Rig, reads the outcome through the rig's Platform, and notes mismatches in a Check, whose
 * failures run() hands back. Events may arrive late on a real host, so cases poll with a deadline
 * through the helpers instead of reading once. A case that makes no sense for a host throws
 * NotApplicable, which passes through run() to the caller. Cases share the rig's platform state,
 * so those that set a key map or a saver take it away again.
 */
#include <cmath>
#include <functional>
#include <memory>

#include "conformance/contract.h"
#include "platform/chance.h"
#include "platform/key_map.h"
#include "platform/printable.h"

namespace gz::contract {

// The quotes keep an empty text or one ending in spaces visible in a failure message.
std::string Check::shown(const std::string& text) { return "\"" + printableForMessage(text, 80) + "\""; }

namespace {

// Longest a host may take to hand on what its world sent: "every couple of
// milliseconds of wall time", with room for a loaded machine.
constexpr double kPromptSeconds = 1.0;

// The lookup's result is dereferenced unchecked, so a name passed here must be in the key table.
const PcKey& key(std::string_view name) { return *pcKeyByName(name); }

// Polls with `poll` (which must read the platform, so that time passes
// on every backend) until it gives true or the host had its time.
bool within(Rig& rig, double seconds, const std::function<bool()>& poll) {
    // The loop has no step of its own: on a virtual clock only the poll moves the time, and one
    // that never touched the platform would spin here for ever.
    for (const double start = rig.seconds(); rig.seconds() - start < seconds;) {
        if (poll()) {
            return true;
        }
    }
    // One more poll after the deadline catches what arrived during the last clock reading, and
    // makes sure the poll runs at least once even for zero seconds.
    return poll();
}

// The keys read until `count` came or the host had its time, then any
// more read within a while after.
std::vector<std::string> keysRead(Rig& rig, std::size_t count) {
    std::vector<std::string> keys;
    within(rig, kPromptSeconds, [&] {
        if (std::string k = rig.platform().inkey(); !k.empty()) {
            keys.push_back(k);
        }
        // An empty read is not counted, so the wait goes on over polls that find no key.
        return keys.size() >= count;
    });
    within(rig, 0.02, [&] {
        if (std::string k = rig.platform().inkey(); !k.empty()) {
            keys.push_back(k);
        }
        // Never giving true makes this poll use up its whole 0.02 seconds. A key that entered the
        // buffer twice then shows as a second entry and fails the caller's comparison, where
        // stopping at `count` would have hidden it.
        return false;
    });
    return keys;
}

// The port once it shows `expected`, or as it shows when the host had its
// time.
std::uint8_t portShowing(Rig& rig, std::uint8_t expected) {
    std::uint8_t port = 0;
    // The value is kept as it is compared, so after a timeout the caller gets the last byte seen
    // and its failure message can show it.
    within(rig, kPromptSeconds, [&] { return (port = rig.platform().keyboardPort()) == expected; });
    return port;
}

// The port after a while of reading it.
std::uint8_t portSettled(Rig& rig) {
    std::uint8_t port = 0;
    within(rig, 0.05, [&] {
        port = rig.platform().keyboardPort();
        // Reads on to the end of the time even if the value looks right already, so a late change
        // is still caught.
        return false;
    });
    return port;
}

// Polls for a while, for what the host may still hand on.
void settle(Rig& rig) { portSettled(rig); }

// For each key, checks the buffer entry, then the make code at the port, then the release code.
// The next key is pressed only after the release has shown, so no two keys overlap.
void keysEnterTheBufferOnceWithTheirScanCodes(Rig& rig, Check& check) {
    struct Pressed {
        std::string_view name;
        std::string_view typed;
        std::string text;
    };
    // `typed` is what the layout gives in UTF-8, `text` what inkey() must return. Keys without a
    // character give two bytes, a NUL and a scan code; the explicit length 2 is needed because a
    // plain C string would end at the NUL.
    const Pressed presses[] = {
        {"Enter", "", "\r"},
        {"Escape", "", "\x1b"},
        {"Backspace", "", "\b"},
        {"Up", "", std::string("\0H", 2)},
        {"Down", "", std::string("\0P", 2)},
        {"Left", "", std::string("\0K", 2)},
        {"Right", "", std::string("\0M", 2)},
        {"Home", "", std::string("\0G", 2)},
        {"End", "", std::string("\0O", 2)},
        {"PageUp", "", std::string("\0I", 2)},
        {"PageDown", "", std::string("\0Q", 2)},
        {"Insert", "", std::string("\0R", 2)},
        {"Delete", "", std::string("\0S", 2)},
        {"F1", "", std::string("\0;", 2)},
        // The layout's character, in code page 437, the position's make code.
        {"A", "a", "a"},
        {"Space", " ", " "},
        {"E", "\xc3\xa9", "\x82"},
    };
    for (const Pressed& p : presses) {
        const PcKey& k = key(p.name);
        rig.press(k, p.typed);
        CONTRACT_EQ(check, keysRead(rig, 1), std::vector<std::string>{p.text});
        CONTRACT_EQ(check, portShowing(rig, k.make), k.make);
        rig.release(k);
        // A release is the make code with the top bit set: 0x48 pressed becomes 0xC8 released.
        CONTRACT_EQ(check, portShowing(rig, k.make | 0x80), k.make | 0x80);
    }
}

void aKeyMapTypesTheKeysItBindsButNotWhileANameIsTyped(Rig& rig, Check& check) {
    if (!rig.typesHostKeys()) {
        throw NotApplicable{"its controls type PC keys; its scripts' host keys are mapped in key_setup_tests"};
    }
    Platform& p = rig.platform();
    // Empties the record of pressed keys first, so that the names read further down are those of
    // this case.
    while (!p.takePressedInput().empty()) {
    }
    p.useKeyMap(std::make_shared<const KeyMap>(std::vector<KeyBinding>{{"KeyA", "Left"}, {"Enter", "Y"}}));
    const PcKey& a = key("A");
    const PcKey& left = key("Left");
    const PcKey& enter = key("Enter");
    // What the layout types with the key does not come as well.
    rig.press(a, "a");
    CONTRACT_EQ(check, keysRead(rig, 1), std::vector<std::string>{std::string("\0K", 2)});
    CONTRACT_EQ(check, portShowing(rig, left.make), left.make);
    rig.release(a);
    CONTRACT_EQ(check, portShowing(rig, left.make | 0x80), left.make | 0x80);
    rig.press(enter, "");
    CONTRACT_EQ(check, keysRead(rig, 1), std::vector<std::string>{"Y"});
    rig.release(enter);
    // The record names the host's keys in the order pressed, not what the map made of them:
    // "KeyA", though the program saw Left.
    CONTRACT_EQ(check, p.takePressedInput(), "KeyA");
    CONTRACT_EQ(check, p.takePressedInput(), "Enter");
    {
        // A name being typed takes the keyboard's own letters.
        const TypingScope typing(p);
        rig.press(a, "a");
        CONTRACT_EQ(check, keysRead(rig, 1), std::vector<std::string>{"a"});
        CONTRACT_EQ(check, portShowing(rig, a.make), a.make);
        // Released while the scope still lives, so that press and release both go by the unmapped
        // key.
        rig.release(a);
    }
    // Without a map the A key types its own letter again.
    p.useKeyMap(nullptr);
    rig.press(a, "a");
    CONTRACT_EQ(check, keysRead(rig, 1), std::vector<std::string>{"a"});
    rig.release(a);
}

void heldKeysRepeatIntoTheBuffer(Rig& rig, Check& check) {
    const PcKey& down = key("Down");
    rig.press(down, "");
    // One press and three repeats must give four equal entries, while the port goes on showing the
    // one make code.
    for (int i = 0; i < 3; ++i) {
        rig.press(down, "", true);
    }
    CONTRACT_EQ(check, keysRead(rig, 4), std::vector<std::string>(4, std::string("\0P", 2)));
    CONTRACT_EQ(check, portShowing(rig, down.make), down.make);
    rig.release(down);
}

void aFullBufferDropsFurtherKeys(Rig& rig, Check& check) {
    std::vector<std::string> typed;
    // Types the sixteen characters 'a' to 'p' with no read between them, so they must all wait in
    // the buffer.
    for (char c = 'a'; c < 'a' + 16; ++c) {
        rig.type(std::string(1, c));
        typed.emplace_back(1, c);
    }
    // The buffer holds fifteen: 'p' is the one dropped, and 'a' to 'o' come out in order. Had 'p'
    // been kept, the extra reading in keysRead would find it.
    typed.pop_back();
    CONTRACT_EQ(check, keysRead(rig, typed.size()), typed);
}

void losingFocusReleasesTheKeyShownHeld(Rig& rig, Check& check) {
    if (!rig.hasFocus()) {
        throw NotApplicable{"no focus to lose"};
    }
    const PcKey& right = key("Right");
    rig.press(right, "");
    CONTRACT_EQ(check, portShowing(rig, right.make), right.make);
    rig.loseFocus();
    // No key release was sent, so the release code can only come from the lost focus.
    CONTRACT_EQ(check, portShowing(rig, right.make | 0x80), right.make | 0x80);
    // A release that was seen stays what the port shows.
    const PcKey& down = key("Down");
    rig.press(down, "");
    rig.release(down);
    CONTRACT_EQ(check, portShowing(rig, down.make | 0x80), down.make | 0x80);
    rig.loseFocus();
    // portShowing would return on its first read, perhaps before the host had dealt with the lost
    // focus. Reading for a while shows that no other release code, such as that of Right, follows.
    CONTRACT_EQ(check, portSettled(rig), down.make | 0x80);
}

void aClosedWindowEndsTheProgramUnlessTakenOrDeferred(Rig& rig, Check& check) {
    if (!rig.hasWindow()) {
        throw NotApplicable{"no window to close"};
    }
    Platform& p = rig.platform();
    rig.close();
    CONTRACT_CHECK(check, within(rig, kPromptSeconds, [&] { return p.takeQuitRequest(); }));
    // Taking the request uses it up, so a second take finds nothing.
    CONTRACT_CHECK(check, !p.takeQuitRequest());
    bool threw = false;
    try {
        // Polls for a while after the request was taken, to see that no ProgramEnd follows from
        // it.
        within(rig, 0.05, [&] { return !p.inkey().empty(); });
    } catch (const ProgramEnd&) {
        threw = true;
    }
    CONTRACT_CHECK(check, !threw);

    // Deferred, the request waits for the screen to take it.
    rig.close();
    {
        const QuitRequestsDeferred deferred(p, true);
        try {
            // Key reads under the scope must neither throw nor swallow the request, which is still
            // there to take afterwards.
            within(rig, 0.2, [&] { return !p.inkey().empty(); });
        } catch (const ProgramEnd&) {
            threw = true;
        }
        CONTRACT_CHECK(check, !threw);
        CONTRACT_CHECK(check, p.takeQuitRequest());
    }

    // Left alone, it ends the program at a key read, and at every one.
    rig.close();
    int ends = 0;
    // Catching the first end and polling on shows that the request stays pending: the next key
    // read must throw as well.
    within(rig, kPromptSeconds, [&] {
        try {
            p.inkey();
        } catch (const ProgramEnd&) {
            ++ends;
        }
        return ends == 2;
    });
    CONTRACT_EQ(check, ends, 2);
    // Takes the request that is still pending, so that it does not outlast the case.
    p.takeQuitRequest();
}

void hidingAndShowingAreSeenAtThePolls(Rig& rig, Check& check) {
    Platform& p = rig.platform();
    CONTRACT_CHECK(check, !p.hidden());
    rig.hide();
    // The port is read for its side effect: the platform learns of the change at its polls, so
    // asking hidden() alone might never see it.
    CONTRACT_CHECK(check, within(rig, kPromptSeconds, [&] {
                       p.keyboardPort();
                       return p.hidden();
                   }));
    rig.show();
    CONTRACT_CHECK(check, within(rig, kPromptSeconds, [&] {
                       p.keyboardPort();
                       return !p.hidden();
                   }));
}

void theSaverRunsWhenTheHostMayEndTheProgramAndNeverInsideItself(Rig& rig, Check& check) {
    Platform& p = rig.platform();
    int saves = 0;
    bool inside = false;
    bool nested = false;
    p.setSaverBeforeEnd([&] {
        // Latches if a call begins while another is still running, which the second warning sent
        // from inside the saver would provoke.
        nested = nested || inside;
        inside = true;
        // The host's world says so again while the program saves.
        if (++saves == 1) {
            rig.endComing();
        }
        inside = false;
    });
    rig.endComing();
    CONTRACT_CHECK(check, within(rig, kPromptSeconds, [&] {
                       p.keyboardPort();
                       return saves > 0;
                   }));
    settle(rig);
    CONTRACT_CHECK(check, !nested);
    const int saved = saves;
    // Besides being checked, this is needed for safety of lifetime: the saver refers to locals of
    // this function, and the platform outlives them.
    p.setSaverBeforeEnd({});
    rig.endComing();
    settle(rig);
    CONTRACT_EQ(check, saves, saved);
}

void tonesLastTheirDurationBackToBack(Rig& rig, Check& check) {
    Platform& p = rig.platform();
    const double start = rig.seconds();
    p.sound(440, 1);
    for (int i = 0; i < 20; ++i) {
        // Twenty tones of a tenth of a tick make two ticks, three with the first tone. Rounding
        // each short tone up to a whole tick would give 21 instead.
        p.sound(200 + 50 * i, 0.1);
    }
    const double elapsed = rig.seconds() - start;
    const double expected = 3 * kTickSeconds;
    CONTRACT_CHECK(check, elapsed >= expected - 1e-9);
    // A virtual clock must be exact but for rounding; a real one gets a second of slack for a
    // loaded machine.
    CONTRACT_CHECK(check, elapsed < expected + (rig.virtualClock() ? 1e-9 : 1.0));
}

void waitingPollsTakeTimeAndChecksBetweenWorkDoNot(Rig& rig, Check& check) {
    Platform& p = rig.platform();
    constexpr int kPolls = 400;
    double start = rig.seconds();
    for (int i = 0; i < kPolls; ++i) {
        p.inkey();
    }
    const double waiting = rig.seconds() - start;
    start = rig.seconds();
    {
        const WorkScope work(p);
        for (int i = 0; i < kPolls; ++i) {
            p.inkey();
        }
    }
    const double working = rig.seconds() - start;
    CONTRACT_CHECK(check, waiting > 0);
    // On a virtual clock the polls under WorkScope must take no time at all. On a real one they
    // cost something, so the bound is a quarter of what the same 400 polls took as waiting.
    CONTRACT_CHECK(check, rig.virtualClock() ? working == 0 : working < waiting / 4);
}

void theClockReadsWholeTicksOfTheDay(Rig& rig, Check& check) {
    const double now = rig.platform().timer();
    CONTRACT_CHECK(check, now >= 0 && now < 86400);
    const double ticks = now / kTickSeconds;
    // The division leaves a small rounding error, so the quotient is compared with its nearest
    // whole number instead of for equality.
    CONTRACT_CHECK(check, std::abs(ticks - std::nearbyint(ticks)) < 1e-6);
}

void chanceGivesTheSameFractionsForASeedEverywhere(Rig& rig, Check& check) {
    Platform& p = rig.platform();
    // A generator of its own with the same seed gives the expected values. They are compared
    // exactly, so the platform may neither round a fraction nor draw extra ones in between.
    Chance reference(1234.5);
    p.randomize(1234.5);
    for (int i = 0; i < 5; ++i) {
        const double r = p.rnd();
        CONTRACT_CHECK(check, r >= 0 && r < 1);
        CONTRACT_EQ(check, r, reference.rnd());
    }
}

// The names also become part of the test names on the desktop, where GoogleTest takes only
// letters, digits and underscores.
constexpr Case kCases[] = {
    {"KeysEnterTheBufferOnceWithTheirScanCodes", keysEnterTheBufferOnceWithTheirScanCodes},
    {"HeldKeysRepeatIntoTheBuffer", heldKeysRepeatIntoTheBuffer},
    {"AKeyMapTypesTheKeysItBindsButNotWhileANameIsTyped", aKeyMapTypesTheKeysItBindsButNotWhileANameIsTyped},
    {"AFullBufferDropsFurtherKeys", aFullBufferDropsFurtherKeys},
    {"LosingFocusReleasesTheKeyShownHeld", losingFocusReleasesTheKeyShownHeld},
    {"AClosedWindowEndsTheProgramUnlessTakenOrDeferred", aClosedWindowEndsTheProgramUnlessTakenOrDeferred},
    {"HidingAndShowingAreSeenAtThePolls", hidingAndShowingAreSeenAtThePolls},
    {"TheSaverRunsWhenTheHostMayEndTheProgramAndNeverInsideItself",
     theSaverRunsWhenTheHostMayEndTheProgramAndNeverInsideItself},
    {"TonesLastTheirDurationBackToBack", tonesLastTheirDurationBackToBack},
    {"WaitingPollsTakeTimeAndChecksBetweenWorkDoNot", waitingPollsTakeTimeAndChecksBetweenWorkDoNot},
    {"TheClockReadsWholeTicksOfTheDay", theClockReadsWholeTicksOfTheDay},
    {"ChanceGivesTheSameFractionsForASeedEverywhere", chanceGivesTheSameFractionsForASeedEverywhere},
};

}  // namespace

// The span looks into a static array, so callers may keep pointers to its elements.
std::span<const Case> cases() { return kCases; }

// Each run starts with a fresh Check, so failures do not carry over from one case or rig to the
// next.
std::vector<Failure> run(const Case& contractCase, Rig& rig) {
    Check check;
    contractCase.run(rig, check);
    return check.failures();
}

}  // namespace gz::contract
