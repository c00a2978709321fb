/*
 * Takes the words of the command line to the files or streams they name and back to messages the
 * player can recognise. A set operand is first resolved against the data folder, then isUsableName
 * and isStream decide how it is handled: streams go through C stdio, named files through the file
 * layer or an ifstream. Readers hand failures back as nothing plus an error text, while writers
 * print the message through fail and return the exit status. Messages about sets use the name as
 * given, not the resolved path.
 */
#include "operands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/console.h"
#include "platform/data_folder.h"
#include "platform/host_path.h"
#include "spritefile.h"

namespace gz::tool {

namespace fs = std::filesystem;

namespace {

// `shown` names the file at `path` as it was given.
std::string missingOrUnreadable(const std::string& shown, const std::string& path) {
    // The error_code keeps exists from throwing; a path that cannot be examined is reported as "no
    // such file".
    std::error_code ec;
    return shown + (fs::exists(hostPath(path), ec) ? ": cannot be read" : ": no such file");
}
std::string missingOrUnreadable(const std::string& path) { return missingOrUnreadable(path, path); }

// Writes `bytes` to a stream; "" or the reason it failed.
std::string writeStream(const std::string& path, const Bytes& bytes) {
    FILE* out = path == "-" ? stdout : openHostFile(path, "wb");
    if (out != nullptr) {
        useBinaryMode(out);
    }
    if (out == nullptr) {
        return std::strerror(errno);
    }
    // The flush brings out buffered bytes, so a full disk or closed pipe shows up here and not
    // after success was reported.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    // Taken before fclose, which may change errno.
    const std::string reason = written ? "" : std::strerror(errno);
    // An opened file is closed even after a failed write, but a close error counts only when the
    // write succeeded, so the first reason wins. stdout stays open.
    if (out != stdout && std::fclose(out) != 0 && written) {
        return std::strerror(errno);
    }
    return reason;
}

}  // namespace

// Returns 1 so that callers can write `return fail(...)`; main keeps 2 for wrong usage.
int fail(const std::string& message) {
    std::fprintf(stderr, "gzbtool: %s\n", message.c_str());
    return 1;
}

// "sets/A.GZB" becomes the folder "sets" and the name "A.GZB"; a bare "A.GZB" has no parent and
// gets ".".
Place placeOf(const std::string& path) {
    const fs::path p = hostPath(path);
    const std::string dir = utf8Of(p.parent_path());
    return {Files(dir.empty() ? "." : dir), utf8Of(p.filename())};
}

// With the folder "data", "A.GZB" gets the path "data/A.GZB" and keeps its given name for
// messages. No dataFolder means the operand was taken as given; an empty one means a bare name in
// the current directory.
SetOperand setOperand(const std::string& given, const std::string& folder) {
    if (given == "-" || folderPartLength(given) != 0) {
        return {given, given, std::nullopt};
    }
    return {given, folder.empty() ? given : utf8Of(hostPath(folder) / hostPath(given)), folder};
}

bool isUsableName(const std::string& path) { return path == "-" || Files::isPlainName(placeOf(path).name); }

// A path that does not exist is no stream, so new outputs take the file route; so do directories.
bool isStream(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(hostPath(path), ec);
    return path == "-" || (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status));
}

std::optional<StreamHead> readStream(const std::string& path, std::size_t maxBytes, bool toEnd) {
    FILE* in = path == "-" ? stdin : openHostFile(path, "rb");
    if (in == nullptr) {
        return std::nullopt;
    }
    useBinaryMode(in);
    StreamHead head;
    // One byte over the limit tells a full stream from one too long. With maxBytes 10, a stream of
    // 25 bytes gives length 11, or 25 with toEnd; 10 bytes are kept either way.
    head.bytes.resize(maxBytes + 1);
    head.length = std::fread(head.bytes.data(), 1, head.bytes.size(), in);
    if (toEnd && head.length > maxBytes) {
        std::vector<std::uint8_t> rest(64 * 1024);
        for (std::size_t got; (got = std::fread(rest.data(), 1, rest.size(), in)) > 0;) {
            head.length += got;
        }
    }
    const bool failed = std::ferror(in) != 0;
    if (in != stdin) {
        std::fclose(in);
    }
    if (failed) {
        return std::nullopt;
    }
    head.bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(head.length, maxBytes)));
    return head;
}

std::string missingOrUnreadable(const SetOperand& set) {
    if (set.given == "-") {
        return "standard input cannot be read";
    }
    std::error_code ec;
    if (fs::exists(hostPath(set.path), ec) || !set.dataFolder) {
        return missingOrUnreadable(set.given, set.path);
    }
    return set.given + ": no such file in " + shownDataFolder(*set.dataFolder) +
           ", where the game and the designer keep sprite sets (see gzbtool --help)";
}

std::optional<Bytes> readSpriteFile(const SetOperand& set, std::string& error) {
    if (!isUsableName(set.path)) {
        error = set.given + ": not a file name";
        return std::nullopt;
    }
    std::optional<Bytes> bytes;
    if (isStream(set.path)) {
        if (std::optional<StreamHead> head = readStream(set.path, kSpriteFileSize, false)) {
            bytes = std::move(head->bytes);
        }
    } else {
        Place place = placeOf(set.path);
        // The file layer knows why (a link another user planted, say).
        FileOutcome why;
        bytes = place.files.read(place.name, kSpriteFileSize, &why);
        // A plain ENOENT or EINVAL falls through to missingOrUnreadable, which can name the data
        // folder searched.
        if (!bytes && (why.problem != FileProblem::None || (why.error != ENOENT && why.error != EINVAL))) {
            error = set.given + ": " + why.reason();
            return bytes;
        }
    }
    if (!bytes) {
        error = missingOrUnreadable(set);
    }
    return bytes;
}

std::optional<Bytes> readPicture(const std::string& path, std::size_t maxBytes, std::string& error) {
    if (!isUsableName(path)) {
        error = path + ": not a file name";
        return std::nullopt;
    }
    if (isStream(path)) {
        std::optional<StreamHead> head = readStream(path, maxBytes, false);
        if (!head) {
            error = path == "-" ? "standard input cannot be read" : missingOrUnreadable(path);
            return std::nullopt;
        }
        if (head->length > maxBytes) {
            error = path + ": too large for a sheet";
            return std::nullopt;
        }
        return std::move(head->bytes);
    }
    // Opened at its end, so tellg gives the size and the limit is checked before memory is taken.
    std::ifstream in(hostPath(path), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        error = missingOrUnreadable(path);
        return std::nullopt;
    }
    if (static_cast<std::uintmax_t>(size) > maxBytes) {
        error = path + ": too large for a sheet";
        return std::nullopt;
    }
    Bytes bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = missingOrUnreadable(path);
        return std::nullopt;
    }
    return bytes;
}

int writePicture(const std::string& path, const Bytes& png) {
    if (!isUsableName(path)) {
        return fail(path + ": not a file name");
    }
    if (isStream(path)) {
        if (const std::string reason = writeStream(path, png); !reason.empty()) {
            return fail(path + ": cannot be written (" + reason + ")");
        }
        return 0;
    }
    if (const WriteOutcome written = writeFileAtomic(path, png); !written) {
        return fail(path + ": cannot be written (" + written.reason() + ")");
    }
    return 0;
}

int writeSpriteFile(const SetOperand& set, const Bytes& file) {
    if (isStream(set.path)) {
        if (const std::string reason = writeStream(set.path, file); !reason.empty()) {
            return fail(set.given + ": cannot be written (" + reason + ")");
        }
        return 0;
    }
    // Only the data folder is created; a folder the player typed must exist already.
    if (set.dataFolder && !set.dataFolder->empty()) {
        try {
            makeDataDirectory(*set.dataFolder);
        } catch (const std::exception& e) {
            return fail(e.what());
        }
    }
    Place place = placeOf(set.path);
    const WriteOutcome written = place.files.writeAtomic(place.name, file, kSpriteFileSize);
    if (!written) {
        return fail(set.given + ": cannot be written (" + written.reason() + ")");
    }
    // Printed for files only: on the stream route stdout may be carrying the set itself.
    std::printf("wrote %s\n", utf8Of(hostPath(place.files.directoryPath()) / hostPath(written.name)).c_str());
    return 0;
}

}  // namespace gz::tool
