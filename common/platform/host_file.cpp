/*
 * Reads a whole file in guarded stages: the path's type and size are looked at first, then the
 * bytes go into a buffer one longer than the bound, and the count that arrived is checked again.
 * Failing a stage gives empty bytes and a refusal that begins with the path in printable form.
 */
#include "platform/host_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/host_path.h"
#include "platform/printable.h"

namespace gz {

HostFileRead readHostFile(const std::string& path, std::uintmax_t mostBytes, const std::string& kind) {
    namespace fs = std::filesystem;
    const std::string shown = printableForMessage(path, kLongestShownPath);
    const std::string most = std::to_string(mostBytes);
    std::error_code ec;
    // Where the status cannot be determined, the type checks below let the path through, and the
    // attempt to open it supplies the system's reason.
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
    // The C library's streams: the C++ ones would bring their locales
    // into the browser's build.
    errno = 0;
    std::FILE* in = openHostFile(path, "rb");
    // Copied at once, since later calls may overwrite errno.
    const int openError = errno;
    HostFileRead read;
    const bool opened = in != nullptr;
    bool failed = !opened;
    if (opened) {
        // Bounded even if the file grows after the look.
        read.bytes.resize(static_cast<std::size_t>(mostBytes) + 1);
        // Shrinks to the count read. With a bound of 10 the buffer takes 11: ten bytes pass, an
        // eleventh shows the file is too long.
        read.bytes.resize(std::fread(read.bytes.data(), 1, read.bytes.size(), in));
        failed = std::ferror(in) != 0;
        std::fclose(in);
    }
    if (failed) {
        return {{},
                shown + ": cannot read the " + kind +
                    (openError != 0 && !opened ? " (" + std::string(std::strerror(openError)) + ")" : std::string())};
    }
    if (read.bytes.size() > mostBytes) {
        return {{}, shown + ": is longer than " + most + " bytes, the most a " + kind + " has"};
    }
    return read;
}

}  // namespace gz
