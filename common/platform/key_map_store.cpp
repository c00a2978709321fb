/*
 * Loads, checks and saves one key map file, and puts one program's section of it in force on a
 * platform. The constructor settles the folder, the name and the wording for messages once; load()
 * then looks for the file, reads it under a size limit and parses it. Each failure ends in
 * refuse(), so useKeyMapFile() needs to test only the refusal text before it builds a map.
 */
#include "platform/key_map_store.h"

#include <filesystem>
#include <memory>

#include "platform/host_path.h"
#include "platform/platform.h"
#include "platform/printable.h"

namespace gz {

namespace {

void refuse(LoadedKeyMap& loaded, const std::string& shown, int line, const std::string& reason) {
    loaded.why = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + reason;
    loaded.refusal = "key map " + shown + " refused" + (line > 0 ? ", " : ": ") + loaded.why;
}

}  // namespace

// own_ is declared before files_, so it exists by the time files_ binds to it; swapping the
// members would break that. A bare file name has no parent path, hence ".".
KeyMapStore::KeyMapStore(Files& folder, const std::string& path)
    : own_(path.empty()
               ? std::nullopt
               : std::optional<Files>(utf8Of(hostPath(path).parent_path().empty() ? std::filesystem::path(".")
                                                                                  : hostPath(path).parent_path()))),
      files_(own_ ? *own_ : folder),
      name_(path.empty() ? kKeyMapFileName : utf8Of(hostPath(path).filename())),
      named_(!path.empty()) {
    if (named_) {
        shown_ = printableForMessage(path, 200);
    } else {
        const std::string entry = files_.resolve(name_).value_or(name_);
        shown_ = printableForMessage(utf8Of(hostPath(files_.directoryPath()) / hostPath(entry)), 200);
    }
}

LoadedKeyMap KeyMapStore::load() const {
    LoadedKeyMap loaded;
    if (!files_.resolve(name_)) {
        if (named_) {
            refuse(loaded, shown_, 0, "no such file");
        }
        return loaded;
    }
    // The one byte beyond the limit lets the size check below tell a file of exactly 65536 bytes
    // from a longer one.
    const std::optional<Bytes> bytes = files_.read(name_, kLongestKeyMapBytes + 1);
    if (!bytes) {
        refuse(loaded, shown_, 0, "not a file that can be read");
        return loaded;
    }
    if (bytes->size() > kLongestKeyMapBytes) {
        refuse(loaded, shown_, 0,
               "longer than " + std::to_string(kLongestKeyMapBytes) + " bytes, the most a key map has");
        return loaded;
    }
    const auto parsed = parseKeyMapFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (const auto* refused = std::get_if<KeyMapRefusal>(&parsed)) {
        refuse(loaded, shown_, refused->line, refused->reason);
    } else {
        loaded.file = std::get<KeyMapFile>(parsed);
    }
    return loaded;
}

WriteOutcome KeyMapStore::save(const KeyMapFile& file) {
    const std::string text = keyMapFileText(file);
    return files_.writeAtomic(name_, Bytes(text.begin(), text.end()));
}

void useKeyMapFile(Platform& platform, const KeyMapStore& store, const std::string& program) {
    const LoadedKeyMap loaded = store.load();
    if (!loaded.refusal.empty()) {
        platform.tell(loaded.refusal + " (the usual keys are used)");
        return;
    }
    KeyMap map = loaded.file.mapOf(program);
    // A map that binds nothing is passed as null.
    platform.useKeyMap(map.empty() ? nullptr : std::make_shared<const KeyMap>(std::move(map)));
}

}  // namespace gz
