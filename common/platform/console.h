// The system's side of a program's command line: its words, and the
// console its output reaches.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace gz {

// The words of the command line as UTF-8 text, the program's name first.
// On Windows "/?" is "--help", as every program there takes it.
std::vector<std::string> commandLineWords(int argc, const char* const* argv);

// Bytes read from or written to `stream` (a standard stream or an opened
// file) pass as they are: Windows' C runtime would otherwise write each line
// feed as CR LF and take a Ctrl+Z byte for the end of what it reads.
void useBinaryMode(std::FILE* stream);

// Called as a program is about to open its window: a console the system
// made for this program alone (a start from Explorer or the Start menu)
// goes away, and what would have been printed to it goes nowhere. A console
// the program shares with the shell that started it stays.
void releaseOwnConsole();

}  // namespace gz
