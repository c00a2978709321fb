// The system's side of a program's command line: its words, and the
// console its output reaches.
#pragma once

#include <string>
#include <vector>

namespace gz {

// Makes the program's console output reach the console it was started
// from, where the system would otherwise lose it.
void connectConsole();

// The words of the command line as UTF-8 text, the program's name first.
std::vector<std::string> commandLineWords(int argc, const char* const* argv);

}  // namespace gz
