// Files in the program's current directory, addressed by DOS-style names.
//
// Names are matched without regard to letter case: "MYSET.GZB" finds an
// existing "myset.gzb", and rewriting it keeps that spelling; a new file is
// created with the name as the program spells it. A name is always a plain
// file name in the directory: one holding a path separator, a NUL, or being
// "." or "..", names no file, so typed or command-line text can never reach
// outside the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace gz {

using Bytes = std::vector<std::uint8_t>;

class Files {
public:
    // Works in `directory` (the current directory by default).
    explicit Files(std::string directory = ".");

    // True when `name` is a regular file that can be opened for reading.
    bool exists(const std::string& name) const;
    // The content of the file, its first `maxBytes` only when it is longer,
    // or nothing when it is missing, not a regular file or unreadable.
    std::optional<Bytes> read(const std::string& name,
                              std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const;
    // Replaces the file's whole content without ever leaving it torn: the
    // bytes go to a temporary file in the same directory, which is flushed
    // to disk and then renamed over the old one. On any failure the old file
    // is left exactly as it was and false is returned.
    bool writeAtomic(const std::string& name, const Bytes& content);
    // Deletes the file; false when there was none or it could not go.
    bool remove(const std::string& name);
    // Regular files whose names match the DOS pattern (`*` any run, `?` one
    // character, no case), sorted by name. Fails (nothing) only when the
    // directory cannot be read.
    std::optional<std::vector<std::string>> list(const std::string& pattern) const;
    // Free bytes on the directory's drive (0 when unknown).
    std::uint64_t freeBytes() const;
    // The directory's absolute path, for listings.
    std::string directoryPath() const;

    // The directory entry that `name` names, in its spelling on disk, or
    // nothing when no entry matches.
    std::optional<std::string> resolve(const std::string& name) const;
    // True when `name` is acceptable as a plain file name here.
    static bool isPlainName(const std::string& name);
    // DOS pattern match, without regard to case.
    static bool matchesPattern(const std::string& name, const std::string& pattern);

    // Test hook standing in for a full or failing disk: while set, a write
    // of more than this many bytes fails as a full disk would (0: every
    // write fails). The old file stays whole.
    void simulateDiskLimit(std::optional<std::uint64_t> bytes) { diskLimit_ = bytes; }

private:
    std::string pathOf(const std::string& entry) const;

    std::string directory_;
    std::optional<std::uint64_t> diskLimit_;
};

}  // namespace gz
