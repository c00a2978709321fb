// The names a Windows file system cannot store. Such a name would not just
// fail: "A:B" writes a hidden stream of file A, and "CON" is the console.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/stored_names.h"
#include "platform/windows/windows_files.h"

namespace gz {

bool systemCanStoreName(const std::string& name) {
    // Names are UTF-8 text, stored as UTF-16: other bytes name no file.
    if (name.empty() || name.back() == '.' || name.back() == ' ' || !windows::widen(name)) {
        return false;
    }
    const bool forbidden = std::any_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 32 || std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
    });
    if (forbidden) {
        return false;
    }
    // The device names are reserved with any extension, in any case.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') {
        stem.pop_back();
    }
    for (char& c : stem) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(std::begin(kDevices), std::end(kDevices), stem) != std::end(kDevices)) {
        return false;
    }
    const bool numbered =
        stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
    return !numbered;
}

}  // namespace gz
