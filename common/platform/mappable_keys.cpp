/*
 * Holds one fixed table for each program, pairing a PC key's name with a short label, and hands
 * out the table that a program name selects. The tables are compile-time constants, so the spans
 * returned stay valid for the whole run.
 */
#include "platform/mappable_keys.h"

namespace gz {

namespace {

constexpr MappableKey kGame[] = {
    {"Left", "MOVE LEFT"},
    {"Right", "MOVE RIGHT"},
    {"Down", "DROP, MENU DOWN"},
    {"Up", "TURN BACK, MENU UP"},
    {"Comma", "TURN BACK"},
    {"Period", "TURN FORWARD"},
    {"Enter", "CHOOSE"},
    {"Escape", "LEAVE, NO"},
    {"Space", "HIGH SCORES"},
    {"P", "PAUSE"},
    {"S", "SOUNDS ON OR OFF"},
    {"R", "EYE REST"},
    {"Q", "RESTART THE GAME"},
    {"C", "CREDITS"},
    {"Y", "YES"},
    {"N", "NO"},
};

// A key may mean something else here than in the game: Q steps the colour back, where the game
// restarts. The digits run 1 to 9 and then 0, since 0 picks sprite 10.
constexpr MappableKey kDesigner[] = {
    {"Up", "CURSOR UP"},
    {"Down", "CURSOR DOWN"},
    {"Left", "CURSOR LEFT"},
    {"Right", "CURSOR RIGHT"},
    {"Comma", "PREVIOUS SPRITE"},
    {"Period", "NEXT SPRITE"},
    {"Space", "DOT, FINISH A BOX"},
    {"Q", "COLOUR BACK"},
    {"A", "COLOUR ON"},
    {"F", "FILLED BOX"},
    {"B", "CLEAR BOX"},
    {"C", "COPY, CANCEL"},
    {"S", "SAVE"},
    {"F1", "INSTRUCTIONS"},
    {"Escape", "CANCEL, LEAVE"},
    {"Y", "YES"},
    {"N", "NO"},
    {"1", "SPRITE 1"},
    {"2", "SPRITE 2"},
    {"3", "SPRITE 3"},
    {"4", "SPRITE 4"},
    {"5", "SPRITE 5"},
    {"6", "SPRITE 6"},
    {"7", "SPRITE 7"},
    {"8", "SPRITE 8"},
    {"9", "SPRITE 9"},
    {"0", "SPRITE 10"},
};

}  // namespace

// The match is exact, letter case included.
std::span<const MappableKey> mappableKeys(std::string_view program) {
    if (program == "gzorb") {
        return kGame;
    }
    if (program == "gzorbd") {
        return kDesigner;
    }
    return {};
}

}  // namespace gz
