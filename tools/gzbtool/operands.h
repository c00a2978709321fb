// What gzbtool reads and writes, as named on its command line: sprite sets
// found as the programs find them, pictures taken as spelt, and "-", pipes
// and devices as streams.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/files.h"

namespace gz::tool {

// "gzbtool: <message>" on stderr; returns the failure status, 1.
int fail(const std::string& message);

// Sprite files are found as the programs find them: a plain name in a
// directory, without regard to case. Pictures are taken as spelt.
struct Place {
    Files files;
    std::string name;
};
Place placeOf(const std::string& path);

// A sprite set named on the command line: a bare name ("SET.GZB") is a
// file in the data folder in use, as the programs take one; "-" and a name
// with a folder part are taken as given.
struct SetOperand {
    std::string given;  // as typed, for messages
    std::string path;   // where it is
    // The data folder in use when the name is bare ("": the current
    // directory), else nothing.
    std::optional<std::string> dataFolder;
};
// `given` in the data folder `folder` (dataFolderInUse's answer).
SetOperand setOperand(const std::string& given, const std::string& folder);

// A name the programs' saves refuse (on Windows: a device such as NUL, a
// stream of another file as in "A:B", a name ending in a dot or a space)
// names no file here either; "-" is standard input or output.
bool isUsableName(const std::string& path);

// "-", a pipe or a device: read or written in order, never replaced.
bool isStream(const std::string& path);

// The first bytes of a stream, at most `maxBytes` of them, and its length.
struct StreamHead {
    Bytes bytes;
    std::uintmax_t length = 0;
};
// Reads a stream's head. With `toEnd` the rest is read too, only to be
// counted; without, reading stops one byte past `maxBytes`, enough to know
// that it held more.
std::optional<StreamHead> readStream(const std::string& path, std::size_t maxBytes, bool toEnd);

// Why a set cannot be read: a missing one named without a folder is told
// with the folder it was looked for in.
std::string missingOrUnreadable(const SetOperand& set);

// A sprite file's head: only the set's bytes are read, however long it is.
std::optional<Bytes> readSpriteFile(const SetOperand& set, std::string& error);

// The whole picture file, or nothing with the reason in `error` when it
// cannot be read or is longer than `maxBytes`.
std::optional<Bytes> readPicture(const std::string& path, std::size_t maxBytes, std::string& error);

// Writes a picture: a stream as it comes, a file replaced in one step.
// Returns the exit status, having said why it failed.
int writePicture(const std::string& path, const Bytes& png);

// Writes a sprite file: a stream as it comes; a file as the designer saves
// it, only over a sprite file and keeping whatever it holds past the set,
// in a data folder made when missing, and then names the file written, so
// that nobody has to guess where it went. Returns the exit status.
int writeSpriteFile(const SetOperand& set, const Bytes& file);

}  // namespace gz::tool
