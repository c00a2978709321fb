// Files in the program's current directory, addressed by DOS-style names.
//
// Names are matched without regard to letter case: "MYSET.GZB" finds an
// existing "myset.gzb", and rewriting it keeps that spelling; a new file is
// created with the name as the program spells it. A name is always a plain
// file name in the directory: one holding a path separator, a NUL, or being
// "." or "..", names no file, so typed or command-line text can never reach
// outside the directory.
//
// Every write replaces a file's content without ever leaving it torn, and
// keeps the file itself as the user set it up:
// - a symbolic link is followed and its target replaced (the link stays),
//   unless another user may have planted it (see "Links" below);
// - the new content takes the old file's permission bits, and its owner and
//   group where the system allows (a group that cannot be kept loses the
//   group's extra rights: it gets what everyone else gets);
// - a file the user could not open for writing (and for reading, where its
//   old bytes are kept) is refused, and so, for the super-user whom no
//   permission binds, is a file that has no write permission bit at all;
// - the bytes go to a temporary file in the target's directory (unnamed
//   where the file system allows it, else created for the user alone and
//   given the file's mode only when it is complete), which is flushed and
//   then renamed over the target (or exchanged with it, for a replacement
//   that merges: see replaceMerging), so the file is the old content or
//   the new, whenever the program is stopped;
// - no step waits on anything another program holds: a write ends in
//   bounded time;
// - a temporary that a killed program left behind is removed by the next
//   write into that directory.
// A file with several hard links gets a directory entry of its own: the
// name written holds the new content, the other names keep the old.
// A directory the user may not write to refuses every write, even of a
// writable file in it: there is nowhere to put the temporary; so does one
// the user may not read, as its stale temporaries could not be found.
//
// Links. Where other users may add names to a folder (its group or others
// may write it, sticky or not: /tmp, a folder shared by a group), any of
// them can plant a link to the player's own files. A link there is
// followed, for reading as for writing, only when the player made it or
// the folder's owner did: the kernel's rule for sticky world-writable
// folders (protected_symlinks), applied to every folder others may write.
// A link in a folder only its owner may write is always followed. A link
// that is not followed makes a read find nothing and a write fail, with
// FileProblem::PlantedLink, whether or not it leads anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gz {

using Bytes = std::vector<std::uint8_t>;

// What a failure was, where the system's error number alone would tell it
// wrongly or not at all ("not allowed" for a file that is read-only, for a
// folder, for a planted link).
enum class FileProblem {
    None,
    NotRegularFile,    // a pipe, a device or a socket has the name
    PlantedLink,       // a link that another user may have planted: not followed
    FileNotWritable,   // the file itself may not be written by the user
    FileNotReadable,   // the file itself may not be read by the user
    FolderNotReadable, // the folder may not be listed
    FolderNotWritable, // no file may be made in the folder
    ChangedMeanwhile,  // the file kept changing under the write (see replaceMerging)
};

// What became of a read or a write. True when it succeeded.
struct FileOutcome {
    int error = 0;     // 0, or the errno value the host gave for the failure
    std::string name;  // the directory entry written, on success
    FileProblem problem = FileProblem::None;

    explicit operator bool() const { return error == 0; }
    // The failure in a few words for a message ("no room on the disk").
    std::string reason() const;
};
using WriteOutcome = FileOutcome;

// Test hooks standing in for faults of the host, shared by a Files object and
// the writes it starts.
struct FileFaults {
    // While set, a write that would put more than this many bytes into a
    // file fails as a full disk would (0: every write fails).
    std::optional<std::uint64_t> diskLimit;
    // While set, the process kills itself with SIGKILL just before the
    // system call of this number (from 1) made by writes; for kill tests,
    // in a child process.
    std::optional<std::uint64_t> killAtCall;
    std::uint64_t calls = 0;
    // While set, writes never make an unnamed temporary, as on a system
    // without /proc/self/fd or a file system without them.
    bool noUnnamedTemporaries = false;
    // Run by a replacement that merges (Files::replaceMerging) once its new
    // content is on the disk, just before it replaces the old file: where a
    // test lets another writer in.
    std::function<void()> beforeReplace;
    // While set, a replacement that merges never exchanges, as where the
    // system or the file system cannot.
    bool noExchange = false;
    // How many times the folder's names were read, by listings, lookups
    // of a name's spelling and writes.
    mutable std::uint64_t folderReads = 0;
};

// One file being replaced: open() finds the target and makes the temporary,
// write() appends to the new content, commit() puts it in place. Each step
// that fails leaves the old file untouched and may be tried again. Dropping
// the object without a commit abandons the write: nothing changes and no
// temporary stays behind.
class FileReplacement {
public:
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Checks the target and creates the temporary; does nothing once open.
    WriteOutcome open();
    // Appends `bytes` to the new content (after open()). A failed write
    // appends nothing, so the same call can be repeated.
    WriteOutcome write(const Bytes& bytes);
    // With a tail to keep, first appends the old file's bytes from that
    // offset on (streamed, holes stay holes); then flushes the temporary and
    // renames it over the target. After a failure it may be repeated: when
    // the lasting storage refused the change (see Files::setCommitHook),
    // only passing it on is tried again.
    WriteOutcome commit();
    // Drops the temporary; the old file stays as it was. A change the lasting
    // storage refused is taken back from the working copy too.
    void abandon();
    // open(), one write() of `content` and commit(): the whole replacement.
    WriteOutcome replaceWith(const Bytes& content);

private:
    friend class Files;
    friend WriteOutcome writeFileAtomic(const std::string& path, const Bytes& content);
    struct State;
    explicit FileReplacement(State* state);
    State* state_;
};

// Other writers of a folder held off while it lasts; see Files::hold().
class FolderHold {
public:
    FolderHold(FolderHold&& other) noexcept;
    FolderHold& operator=(FolderHold&& other) noexcept;
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;
    ~FolderHold();

    // False when the wait for another holder ran out and the caller went on
    // without holding.
    bool held() const { return held_; }

private:
    friend class Files;
    // The system's own lock, as each system has it.
    struct System;
    FolderHold(System* system, bool held, std::function<void()> letGo);
    // The system's lock on `directory`, waited for `waitMs` at most; null
    // when it could not be had.
    static System* takeSystem(const std::string& directory, int waitMs);
    static void letGoSystem(System* system);
    void letGoAll();
    System* system_ = nullptr;
    bool held_ = false;
    std::function<void()> letGo_;
};

class Files {
public:
    // Works in `directory` (the current directory by default).
    explicit Files(std::string directory = ".");

    // True when `name` is a regular file that can be opened for reading.
    bool exists(const std::string& name) const;
    // At most the first `maxBytes` bytes of the file, read at once (however
    // long the file is, only those are touched), or nothing when it is
    // missing (error ENOENT), not a regular file, unreadable or behind a
    // link that is not followed; then `why`, when given, says which.
    std::optional<Bytes> read(const std::string& name, std::size_t maxBytes, FileOutcome* why = nullptr) const;

    // Starts replacing the file `name`. With `keepOldFrom`, the old file's
    // bytes from that offset on follow the bytes written, so a format that
    // rewrites only its own head keeps what other writers put after it; a
    // file that exists but cannot be read then fails rather than lose them.
    FileReplacement beginReplace(const std::string& name, std::optional<std::uint64_t> keepOldFrom = std::nullopt);
    // beginReplace, one write of `content` and the commit.
    WriteOutcome writeAtomic(const std::string& name, const Bytes& content,
                             std::optional<std::uint64_t> keepOldFrom = std::nullopt);
    // Replaces the file `name` with content worked out from what it holds,
    // so that nothing another writer saves meanwhile is lost, with or
    // without a hold: the new head (`headBytes` at most, followed by the old
    // file's bytes from `headBytes` on) is `workOut(head)`, from the file's
    // head as read now (nothing when there is no file to read). Where the
    // system can swap two names in one step, the new file is exchanged with
    // the one in place, and when the displaced file is not the one this
    // save worked from (another writer replaced it meanwhile), the next
    // content is `mergeIn(displaced head)`, which must keep all that the
    // last content and the displaced one held, and it is exchanged again.
    // Elsewhere, the file is read again just before the rename, and a
    // change starts the save over from workOut. On success the content last
    // worked out is the one in place. Rounds are bounded by kMergeTries:
    // renaming, the save then fails with FileProblem::ChangedMeanwhile and
    // the old file stays; exchanging, the last content stays in place and
    // the save is made, and only what the last exchange displaced is not
    // merged (a file some program replaces twenty times in one save).
    WriteOutcome replaceMerging(const std::string& name, std::size_t headBytes,
                                const std::function<Bytes(const std::optional<Bytes>&)>& workOut,
                                const std::function<Bytes(const Bytes&)>& mergeIn);
    static constexpr int kMergeTries = 20;
    // Writes a new file "stem-N.extension" with the first N from 1 that no
    // file has (in any letter case); never replaces anything. The folder's
    // names are read once, however many are taken. The outcome names the
    // file.
    WriteOutcome writeUnique(const std::string& stem, const std::string& extension, const Bytes& content);

    // Holds the user's other writers of the folder off (a second copy of
    // the program, another browser tab) while the caller reads a file,
    // works out its new content from it and writes it, so that nothing
    // another writer saves meanwhile is lost. Only the user's own programs
    // can take it: a hold that anyone who can read the folder could take
    // would let anyone slow every save. Waits for another holder
    // kHoldWaitMs at most, and not at all once the program was asked to
    // end (see termination.h), and then goes on without: a save never
    // hangs on a program that is stuck. A save made without the hold, or
    // beside another user's programs that share the folder, keeps what
    // they wrote through replaceMerging. Holds do not nest.
    [[nodiscard]] FolderHold hold();
    static constexpr int kHoldWaitMs = 3000;

    // Deletes the file; false when there was none or it could not go.
    bool remove(const std::string& name);
    // Regular files whose names match the DOS pattern (`*` any run, `?` one
    // character, no case), sorted by name, with the links that are not
    // followed (see "Links" above): names in the folder the player should
    // see, whatever they lead to, which then cannot be read. Fails
    // (nothing) only when the directory cannot be read.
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
    // DOS pattern match, without regard to case. Only the pattern's `*` and
    // `?` are wildcards: in the name they are characters like any other.
    static bool matchesPattern(const std::string& name, const std::string& pattern);

    // Runs after every change that reached the directory (a file replaced
    // or written, a file deleted). A backend whose directory is only a
    // working copy of lasting storage (the browser's) passes the change on
    // there; when the hook returns false, the write or deletion reports
    // failure (EIO), although the working copy already holds the change.
    void setCommitHook(std::function<bool()> hook) { commitHook_ = std::move(hook); }
    // Runs when a change the commit hook refused is given up (the write
    // abandoned, a deletion failed): the backend brings the working copy
    // back to what its lasting storage holds, so the old file is whole again
    // and the directory shows nothing the storage lacks.
    void setRestoreHook(std::function<void()> hook) { restoreHook_ = std::move(hook); }
    // Run when a hold begins, after the system's own lock, and when it ends:
    // a backend whose working copy other programs share through lasting
    // storage (the browser's tabs) takes its hold there too and brings the
    // copy up to date. `take` returns false when it could not hold.
    void setHoldHooks(std::function<bool()> take, std::function<void()> letGo) {
        holdTake_ = std::move(take);
        holdLetGo_ = std::move(letGo);
    }

    // Test hooks, see FileFaults. The old file always stays whole.
    void simulateDiskLimit(std::optional<std::uint64_t> bytes) { faults_.diskLimit = bytes; }
    void simulateKillAtCall(std::optional<std::uint64_t> call) {
        faults_.killAtCall = call;
        faults_.calls = 0;
    }
    void simulateNoUnnamedTemporaries(bool no) { faults_.noUnnamedTemporaries = no; }
    void runBeforeReplace(std::function<void()> hook) { faults_.beforeReplace = std::move(hook); }
    void simulateNoExchange(bool no) { faults_.noExchange = no; }
    std::uint64_t folderReads() const { return faults_.folderReads; }

private:
    std::string pathOf(const std::string& entry) const;
    // Whether a listing shows the directory entry `entry` (see list()).
    bool isListed(const std::string& entry) const;
    // Every name in the directory, read once; nothing when it cannot be read.
    std::optional<std::vector<std::string>> entryNames() const;
    // Which numbers N up to names.size() + 1 the names "stem-N.extension"
    // among `names` take, in any letter case: the first free one is there.
    static std::vector<bool> numbersTaken(const std::vector<std::string>& names, const std::string& stem,
                                          const std::string& extension);
    // A replacement of the file at `path` (empty: a name that names no
    // file, which fails at open) with this folder's faults and hooks.
    FileReplacement replacementIn(std::string path, std::optional<std::uint64_t> keepOldFrom, bool newFileOnly);
    // The system's own deletion of the directory entry `entry`, which must
    // be a regular file; true when it went.
    bool deleteRegularFile(const std::string& entry);

    std::string directory_;
    FileFaults faults_;
    std::function<bool()> commitHook_;
    std::function<void()> restoreHook_;
    std::function<bool()> holdTake_;
    std::function<void()> holdLetGo_;
};

// Replaces the file at `path` (any path, taken as it is spelt, not as a DOS
// name) as Files does, for the pictures tests and scripts write.
WriteOutcome writeFileAtomic(const std::string& path, const Bytes& content);

}  // namespace gz
