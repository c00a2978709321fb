// Files by DOS-style names: matching, resolving a name's spelling on disk,
// listing a pattern. What touches the operating system beyond std::filesystem
// lives in the system's own folder (posix/, windows/).
#include "platform/files.h"
#include "platform/host_path.h"
#include "platform/stored_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

namespace gz {
namespace fs = std::filesystem;

namespace {

// Maps DOS-style names onto the entries of one folder and guards changes to them. resolve() tries
// the exact spelling first and reads the folder only when that fails, comparing upper-cased names;
// list() filters and sorts what entryNames() reads. Writes are handed to a FileReplacement, while
// remove() passes its deletion to the commit hook itself. hold() pairs the system's lock with the
// backend's hooks, and the FolderHold it returns releases both.
std::string upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

}  // namespace

Files::Files(std::string directory) : directory_(std::move(directory)) {}

FolderHold::FolderHold(System* system, bool held, std::function<void()> letGo)
    : system_(system), held_(held), letGo_(std::move(letGo)) {}

// The callback is exchanged for null rather than just moved, because a moved-from std::function
// may still hold its target, and the hook would then run twice.
FolderHold::FolderHold(FolderHold&& other) noexcept
    : system_(std::exchange(other.system_, nullptr)),
      held_(std::exchange(other.held_, false)),
      letGo_(std::exchange(other.letGo_, nullptr)) {}

FolderHold& FolderHold::operator=(FolderHold&& other) noexcept {
    if (this != &other) {
        letGoAll();
        system_ = std::exchange(other.system_, nullptr);
        held_ = std::exchange(other.held_, false);
        letGo_ = std::exchange(other.letGo_, nullptr);
    }
    return *this;
}

FolderHold::~FolderHold() { letGoAll(); }

// Releases in the reverse order of hold(): the backend's hook first, then the system's lock. Each
// member is cleared as it is used, so a later call finds no hook to run again. letGoSystem must
// accept null, which it gets when no lock was had.
void FolderHold::letGoAll() {
    if (letGo_) {
        std::exchange(letGo_, nullptr)();
    }
    letGoSystem(std::exchange(system_, nullptr));
    held_ = false;
}

FolderHold Files::hold() {
    FolderHold::System* system = FolderHold::takeSystem(directory_, kHoldWaitMs);
    bool held = system != nullptr;
    if (holdTake_) {
        // The hook stands first so that it runs even when the system's lock was not had: the
        // FolderHold will call holdLetGo_ in either case, and that needs a take before it.
        held = holdTake_() && held;
    }
    return FolderHold(system, held, holdLetGo_);
}

bool Files::isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The length 3 is given because a plain C string would end at the NUL and leave it out of the
    // refused characters.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && systemCanStoreName(name);
}

bool Files::matchesPattern(const std::string& name, const std::string& pattern) {
    // Iterative wildcard match with backtracking to the last '*'. The
    // pattern's '*' is looked at first, so a '*' in the name cannot take
    // its place as a plain character.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starP = std::string::npos;
    std::size_t starN = 0;
    auto same = [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (starP != std::string::npos) {
            // The last '*' takes one more character and matching resumes behind it. With pattern
            // "*.TXT" and name "AB.TXT", the '.' fails against A and then B, starN goes to 1 and
            // then 2, and the rest matches from there.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

std::string Files::pathOf(const std::string& entry) const { return directory_ + "/" + entry; }

std::optional<std::vector<std::string>> Files::entryNames() const {
    ++faults_.folderReads;
    std::error_code ec;
    fs::directory_iterator it(hostPath(directory_), ec);
    if (ec) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            return std::nullopt;
        }
        names.push_back(utf8Of(it->path().filename()));
    }
    return names;
}

std::vector<bool> Files::numbersTaken(const std::vector<std::string>& names, const std::string& stem,
                                      const std::string& extension) {
    // With k names the indexes run from 0 to k+1, and k names cannot fill the k+1 numbers from 1
    // up. For "shot-1.png" and "SHOT-3.PNG" the size is 4, 1 and 3 get marked, and 2 is free.
    std::vector<bool> taken(names.size() + 2, false);
    const std::string head = upper(stem + "-");
    const std::string tail = upper(extension);
    constexpr std::size_t kMostDigits = 18;  // fits a 64-bit number
    for (const std::string& name : names) {
        // At least one character must remain between head and tail, which keeps the substr and
        // digits[0] below in range. The upper limit keeps std::stoull from throwing on a number
        // too large.
        if (name.size() <= head.size() + tail.size() || name.size() > head.size() + tail.size() + kMostDigits) {
            continue;
        }
        const std::string spelt = upper(name);
        const std::string digits = spelt.substr(head.size(), spelt.size() - head.size() - tail.size());
        // A leading zero is refused because writeUnique never forms such a name: "shot-01.png"
        // does not take number 1.
        const bool shaped = spelt.compare(0, head.size(), head) == 0 &&
                            spelt.compare(spelt.size() - tail.size(), tail.size(), tail) == 0 && digits[0] != '0' &&
                            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (shaped) {
            const std::uint64_t n = std::stoull(digits);
            if (n < taken.size()) {
                taken[n] = true;
            }
        }
    }
    return taken;
}

std::optional<std::string> Files::resolve(const std::string& name) const {
    if (!isPlainName(name)) {
        return std::nullopt;
    }
    std::error_code ec;
    // symlink_status looks at the link itself, so a link that leads nowhere still counts as an
    // entry. An exact match wins over other spellings, even one that sorts earlier.
    if (fs::exists(fs::symlink_status(hostPath(pathOf(name)), ec))) {
        return name;
    }
    const std::string wanted = upper(name);
    std::optional<std::string> found;
    for (const std::string& entry : entryNames().value_or(std::vector<std::string>{})) {
        // Several spellings may match on a case-sensitive disk; the first by
        // name is the one a listing would show first.
        if (upper(entry) == wanted && (!found || entry < *found)) {
            found = entry;
        }
    }
    return found;
}

WriteOutcome Files::writeAtomic(const std::string& name, const Bytes& content,
                                std::optional<std::uint64_t> keepOldFrom) {
    if (!isPlainName(name)) {
        return WriteOutcome{EINVAL, {}};
    }
    FileReplacement replacement = beginReplace(name, keepOldFrom);
    return replacement.replaceWith(content);
}

std::optional<std::vector<std::string>> Files::list(const std::string& pattern) const {
    const std::optional<std::vector<std::string>> entries = entryNames();
    if (!entries) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const std::string& entry : *entries) {
        if (matchesPattern(entry, pattern) && isListed(entry)) {
            names.push_back(entry);
        }
    }
    // Names that differ only in case are ordered by their bytes, so the result does not depend on
    // the order the folder was read in: "A.TXT" comes before "a.txt".
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string ua = upper(a);
        std::string ub = upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

std::string Files::directoryPath() const {
    std::error_code ec;
    fs::path p = fs::absolute(hostPath(directory_), ec);
    if (ec) {
        return directory_;
    }
    std::string normal = utf8Of(p.lexically_normal());
    // "/x/." normalises to "/x/"; a listing names the directory without it
    // (but a drive's root keeps its "C:\\").
    const char separator = static_cast<char>(fs::path::preferred_separator);
    // The length test keeps the root "/" whole and makes it valid to look at the character before
    // the last.
    if (normal.size() > 1 && normal.back() == separator && !(separator == '\\' && normal[normal.size() - 2] == ':')) {
        normal.pop_back();
    }
    return normal;
}

bool Files::remove(const std::string& name) {
    // The deletion uses the spelling found on disk: where case matters, "SET.GZB" itself would
    // miss an existing "set.gzb".
    const std::optional<std::string> entry = resolve(name);
    if (!entry || !deleteRegularFile(*entry)) {
        return false;
    }
    // The lasting storage refused the deletion: the working copy takes the
    // file back, so it shows nothing the storage lacks.
    if (commitHook_ && !commitHook_()) {
        if (restoreHook_) {
            restoreHook_();
        }
        return false;
    }
    return true;
}

}  // namespace gz
