// File names are UTF-8 text everywhere in the program. std::filesystem takes
// and gives a narrow string in the host's own encoding: the same bytes on a
// POSIX system, the ANSI code page on Windows, where the UTF-8 must be
// converted on the way in and out.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace gz {

inline std::filesystem::path hostPath(const std::string& utf8) {
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}

inline std::string utf8Of(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

// The length of the folder part a typed name begins with: up to and
// including its last '/' (on Windows also '\' and a drive's "C:"), 0 for a
// bare name such as "MYSET.GZB", which names a file in the folder in use.
inline std::size_t folderPartLength(const std::string& name) {
#ifdef _WIN32
    const std::size_t drive = name.size() >= 2 && name[1] == ':' ? 2 : 0;
    const std::size_t last = name.find_last_of("/\\");
#else
    const std::size_t drive = 0;
    const std::size_t last = name.rfind('/');
#endif
    return last == std::string::npos ? drive : std::max(drive, last + 1);
}

// std::fopen of a UTF-8 name.
inline std::FILE* openHostFile(const std::string& utf8, const char* mode) {
#ifdef _WIN32
    return ::_wfopen(hostPath(utf8).c_str(), std::wstring(mode, mode + std::char_traits<char>::length(mode)).c_str());
#else
    return std::fopen(utf8.c_str(), mode);
#endif
}

}  // namespace gz
