// Where a run keeps its key map file, and reading and writing it: GZKEYS.TXT
// in the folder in use, or the file `--keys FILE` names. It is written as
// every file of the programs is (Files: never torn, no planted link
// followed), and only by a key setup; the programs only read it.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/key_map.h"

namespace gz {

class Platform;

// What reading the file found.
struct LoadedKeyMap {
    KeyMapFile file;
    // Empty, or the one line that says why the file is refused, naming it,
    // the line and the reason; nothing of a refused file is used.
    std::string refusal;
    // The same without the file's name: "line 3: unknown key 'Keyy'".
    std::string why;
};

class KeyMapStore {
public:
    // The file at `path` (a host path, as the command line gave it) or,
    // when `path` is empty, GZKEYS.TXT among `folder` (the program's own
    // files, the folder in use), which must outlive the store.
    KeyMapStore(Files& folder, const std::string& path);
    KeyMapStore(const KeyMapStore&) = delete;
    KeyMapStore& operator=(const KeyMapStore&) = delete;

    // The file as messages name it: its whole path.
    const std::string& shown() const { return shown_; }
    // No file in the folder in use is no map, and no refusal; a file named
    // with --keys must be there.
    LoadedKeyMap load() const;
    WriteOutcome save(const KeyMapFile& file);

private:
    std::optional<Files> own_;
    Files& files_;
    std::string name_;
    bool named_;
    std::string shown_;
};

// Reads the program's map from `store` and puts it in force on `platform`;
// a refused file is told on stderr (Platform::tell) and the keys stay the
// tables' own.
void useKeyMapFile(Platform& platform, const KeyMapStore& store, const std::string& program);

}  // namespace gz
