// Where each system keeps a user's own program data, for --user-data, in
// the words of the usage text and of the refusal when it is unknown.
#pragma once

namespace gz {

extern const char* const kUserDataHelp;
extern const char* const kUserDataUnknown;

}  // namespace gz
