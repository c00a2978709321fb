#include "platform/host_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/host_path.h"
#include "platform/printable.h"

namespace gz {

HostFileRead readHostFile(const std::string& path, std::uintmax_t mostBytes, const std::string& kind) {
    namespace fs = std::filesystem;
    const std::string shown = printableForMessage(path, kLongestShownPath);
    const std::string most = std::to_string(mostBytes);
    std::error_code ec;
    const fs::file_status status = fs::status(hostPath(path), ec);
    if (status.type() == fs::file_type::not_found) {
        return {{}, shown + ": no such file"};
    }
    if (fs::is_directory(status)) {
        return {{}, shown + ": is a directory, not a " + kind};
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device or a pipe may never end.
        return {{}, shown + ": is not a regular file, not a " + kind};
    }
    const std::uintmax_t size = fs::file_size(hostPath(path), ec);
    if (!ec && size > mostBytes) {
        return {{}, shown + ": is " + std::to_string(size) + " bytes long; a " + kind + " has at most " + most};
    }
    errno = 0;
    std::ifstream in(hostPath(path), std::ios::binary);
    const int openError = errno;
    HostFileRead read;
    if (in) {
        // Bounded even if the file grows after the look.
        read.bytes.resize(static_cast<std::size_t>(mostBytes) + 1);
        in.read(read.bytes.data(), static_cast<std::streamsize>(read.bytes.size()));
        read.bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (!in && !in.eof()) {
        return {{}, shown + ": cannot read the " + kind +
                        (openError != 0 ? " (" + std::string(std::strerror(openError)) + ")" : std::string())};
    }
    if (read.bytes.size() > mostBytes) {
        return {{}, shown + ": is longer than " + most + " bytes, the most a " + kind + " has"};
    }
    return read;
}

}  // namespace gz
